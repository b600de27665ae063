/*
 * Gathers the dialogs, strings, icon and language into one module, built on the first call and
 * returned by reference from then on, so all callers share a table that lasts until the program
 * ends.
 */
#include "res/Resources.h"

#include <cstdint>

#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"

extern const uint8_t kMainFrameIcon[];
extern const uint32_t kMainFrameIconSize;

namespace {

constexpr DialogResource kDialogs[] = {
    {IDD_ABOUTBOX, &kAboutDialog},
    {IDD_MAIN, &kMainDialog},
};

}  // namespace

const ResourceModule& QuarnelResources() {
    // The icon array is declared without a bound, so its length has to come from the separate size
    // constant.
    static const IconResource icons[] = {
        {IDR_MAINFRAME, std::span<const BYTE>(kMainFrameIcon, kMainFrameIconSize)},
    };
    static const ResourceModule module{kDialogs, kStringTable, icons, RESOURCE_LANGUAGE};
    return module;
}
