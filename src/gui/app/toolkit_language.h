#pragma once
// The toolkit's own texts (the buttons of its boxes, its file dialogs) follow the program's language.
#include "core/texts/language.h"

#include <QObject>
#include <QTranslator>

class QLocale;

namespace ktb {

class Session;

class ToolkitLanguage : public QObject {
    Q_OBJECT
public:
    explicit ToolkitLanguage(Session& session);
    ~ToolkitLanguage() override;

private:
    void follow(Language lng);

    QTranslator translator_;
    bool installed_ = false;
};

// Loads the toolkit's own translations for a locale; false when there are none.
bool load_toolkit_translations(QTranslator& translator, const QLocale& locale);

} // namespace ktb
