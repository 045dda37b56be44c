#pragma once

#include <QTranslator>

// Russian texts of the toolkit's own widgets that the system's Qt translation lacks (the
// file dialog's kinds of entries: "Folder", "Drive"). Installed after the system's
// translation, so it is asked first and answers only for what it knows.
class TProgramTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText,
        const char* disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override { return false; }
};
