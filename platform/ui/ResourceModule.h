// The program's resources as the class library finds them: dialog templates,
// strings and icons by identifier. The program hands its table over once at
// start-up (AfxSetResourceHandle); the table must outlive every lookup.
#pragma once

#include <span>

#include "platform/os/Types.h"
#include "platform/ui/DialogTemplate.h"

struct DialogResource {
    UINT id;
    const DialogTemplate* dialog;
};

struct StringResource {
    UINT id;
    const char* text;
};

// An icon resource is the bytes of an .ico file: one group, several images.
struct IconResource {
    UINT id;
    std::span<const BYTE> ico;
};

struct ResourceModule {
    std::span<const DialogResource> dialogs;
    std::span<const StringResource> strings;
    std::span<const IconResource> icons;
    WORD wLanguage = 0;  // the resources' language (0x0404: Chinese, Taiwan); 0 for none
};

void AfxSetResourceHandle(const ResourceModule* module);
const ResourceModule* AfxGetResourceHandle();

// Each gives null (or an empty span) when the identifier is not in the table
// or no table has been handed over.
const DialogTemplate* AfxFindDialogTemplate(UINT id);
const char* AfxFindString(UINT id);
std::span<const BYTE> AfxFindIcon(UINT id);
