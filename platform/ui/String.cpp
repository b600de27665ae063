#include "platform/ui/String.h"

#include "platform/ui/ResourceModule.h"

BOOL CString::LoadString(UINT id) {
    const char* text = AfxFindString(id);
    m_text = text != nullptr ? text : "";
    return text != nullptr ? TRUE : FALSE;
}
