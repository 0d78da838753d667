#pragma once
// What a command needs of the main window, and no more: its menu items, its gauge, the navigator's clicks,
// and the window that dialogs belong to.
#include "gui/toolkit/navigator.h"

#include <QString>
#include <cstdint>
#include <functional>

class QWidget;

namespace ktb {

class ProgressGauge;

class WindowPort {
public:
    virtual ~WindowPort() = default;
    // Runs `handler` through the guard whenever the menu item `item` is chosen.
    virtual void on_menu(const char* item, std::function<void()> handler) = 0;
    // Sets a menu item's own enabled state; it takes effect while the menus above it are enabled.
    virtual void set_item_enabled(const char* item, bool enabled) = 0;
    // The caption of a menu item as it shows now, access key mark included.
    virtual QString caption(const char* item) const = 0;
    // Runs `handler` after the navigator has carried out the action of a button.
    virtual void on_navigator(std::function<void(NavButton)> handler) = 0;
    // The window that dialogs belong to and are placed from.
    virtual QWidget& window() = 0;
    virtual ProgressGauge& gauge() = 0;
    // Shows a text found in the current record's contents: its line selected and the text in view, the
    // contents memo holding the focus.
    virtual void show_contents_match(std::int64_t line, qsizetype column, qsizetype length) = 0;
    // Opens a catalogue file as File > Open opens the file chosen: the same checks, messages and settings
    // step.
    virtual void open_catalogue(const QString& path) = 0;
};

} // namespace ktb
