#pragma once
// The tray icon and its text menu. Qt-free.
#include <string>
#include <vector>

namespace tolvek::shell {

struct TrayMenuItem {
    std::string id;
    std::string title;
};

// The icon's picture is the tray picture of the embedded configuration.
struct Tray {
    std::vector<TrayMenuItem> menu;  // in display order
    std::string tooltip;             // empty: none
};

struct TrayEvent {
    enum class Kind { LeftClick, RightClick, DoubleClick, MenuItemClick };
    Kind kind;
    std::string item_id;  // MenuItemClick only
    int x = 0;            // click position and icon size, where the platform knows them
    int y = 0;
    int icon_width = 0;
    int icon_height = 0;
};

}  // namespace tolvek::shell
