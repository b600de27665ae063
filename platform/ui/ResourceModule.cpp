/*
 * Holds one pointer to the program's resource tables and finds dialogs, strings and icons in them
 * by id. AfxSetResourceHandle keeps the pointer without copying the tables, so the module must
 * outlive every lookup. With no module set, lookups give nullptr or an empty span, just as for an
 * unknown id.
 */
#include "platform/ui/ResourceModule.h"

namespace {

const ResourceModule* g_resources = nullptr;

// Searches from the front, so the first of several entries with the same id wins.
template <class Entry>
const Entry* FindEntry(std::span<const Entry> entries, UINT id) {
    for (const Entry& entry : entries) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

void AfxSetResourceHandle(const ResourceModule* module) {
    g_resources = module;
}

const ResourceModule* AfxGetResourceHandle() {
    return g_resources;
}

const DialogTemplate* AfxFindDialogTemplate(UINT id) {
    if (g_resources == nullptr) {
        return nullptr;
    }
    const DialogResource* entry = FindEntry(g_resources->dialogs, id);
    return entry != nullptr ? entry->dialog : nullptr;
}

const char* AfxFindString(UINT id) {
    if (g_resources == nullptr) {
        return nullptr;
    }
    const StringResource* entry = FindEntry(g_resources->strings, id);
    return entry != nullptr ? entry->text : nullptr;
}

std::span<const BYTE> AfxFindIcon(UINT id) {
    if (g_resources == nullptr) {
        return {};
    }
    const IconResource* entry = FindEntry(g_resources->icons, id);
    return entry != nullptr ? entry->ico : std::span<const BYTE>{};
}
