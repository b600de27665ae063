#!/bin/sh
# The windows below the class library (the Qt widgets, the Win32 native side) speak only
# the original platform's words and the per-kind window interfaces: none of them includes
# a class of the class library, so no include runs from a backend back up into it.
#   check_backend_includes.sh SOURCE_DIR
set -u
root=${1:?usage: check_backend_includes.sh SOURCE_DIR}
cd "$root" || exit 2
allowed='UiTypes|Messages|ListTypes|ListWindow|RowSource|RowShades|DialogTemplate|DrawSurface|BackgroundWorkBackend'
status=0
for f in platform/ui/qt/ListView.* platform/ui/qt/ListModel.* platform/ui/qt/HeaderView.* \
    platform/ui/qt/DialogWindow.* platform/ui/qt/PainterSurface.* platform/ui/qt/FontMatch.* \
    platform/ui/qt/WidgetHandles.h platform/ui/win32/Native*.cpp platform/ui/win32/Native.h \
    platform/ui/win32/Wide.h platform/ui/win32/WindowState.h; do
    [ -f "$f" ] || { echo "missing: $f"; status=1; continue; }
    bad=$(grep -E '^#include "platform/ui/[A-Za-z]+\.h"' "$f" | grep -Ev "platform/ui/($allowed)\.h\"")
    if [ -n "$bad" ]; then
        echo "$f includes the class library:"
        echo "$bad"
        status=1
    fi
done
exit $status
