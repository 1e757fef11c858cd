// The tray icon and its menu, created last in the build so that a failed build shows nothing.
#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>

#include "shell/qt/app_impl.h"
#include "shell/qt/support.h"

namespace tolvek::shell::qt {

void AppImpl::create_tray() {
    // Without tray settings no menu or icon is made, and the tray pointers stay empty.
    if (!settings_.tray) return;
    tray_menu_ = std::make_unique<QMenu>();
    for (const TrayMenuItem& item : settings_.tray->menu) {
        QAction* action = tray_menu_->addAction(QString::fromStdString(item.title));
        // Each action captures its item's id by value, so a click reports the id of its own entry
        // to every tray listener.
        connect(action, &QAction::triggered, this, [this, id = item.id] {
            TrayEvent e{TrayEvent::Kind::MenuItemClick, id};
            for (auto& l : settings_.tray_listeners) l(*this, e);
        });
    }
    tray_ = std::make_unique<QSystemTrayIcon>(icon_from(config::tray_icon()));
    if (!settings_.tray->tooltip.empty()) tray_->setToolTip(QString::fromStdString(settings_.tray->tooltip));
    tray_->setContextMenu(tray_menu_.get());
    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Every reason but Trigger, Context and DoubleClick, such as a middle click, returns
        // before any listener hears of it.
        TrayEvent e{TrayEvent::Kind::LeftClick};
        if (reason == QSystemTrayIcon::Trigger) e.kind = TrayEvent::Kind::LeftClick;
        else if (reason == QSystemTrayIcon::Context) e.kind = TrayEvent::Kind::RightClick;
        else if (reason == QSystemTrayIcon::DoubleClick) e.kind = TrayEvent::Kind::DoubleClick;
        else return;
        // The icon's screen rectangle travels with the event as its position and size.
        const QRect g = tray_->geometry();
        e.x = g.x(), e.y = g.y(), e.icon_width = g.width(), e.icon_height = g.height();
        for (auto& l : settings_.tray_listeners) l(*this, e);
    });
    // Shown only after its menu is attached.
    tray_->show();
}

}  // namespace tolvek::shell::qt
