#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace platform::foundation {

// The translation of `key`; the comment documents the place and is not part of the key.
// A missing translation gives the key itself.
QString localized(const char* key, const char* comment = nullptr);
QString localized(const QString& key, const QString& comment = {});
// As localized(), in the form the table gives for `number` (singular, plural, ...); the
// code never chooses the wording itself.
QString localizedPlural(const QString& key, qint64 number, const QString& comment = {});

// Loads the translations `baseName`_<language>.qm from `directory` (a resource path
// works): English first, then the user's language over it, so a text the user's
// language lacks falls back to the English table and then to the key.
// Returns false when not even the English table was found.
bool installTranslations(const QString& baseName, const QString& directory);
// Unloads them again: every key stands for itself.
void removeTranslations();

// Fills a localized format: "%@" takes the next argument as text, "%d" (also "%ld",
// "%i") as an integer, "%1$@" / "%2$d" by position, "%%" is a percent sign. Only the
// given arguments are read; a missing argument or an unknown conversion stays as it
// stands. A substituted text is never read as a format.
QString formatLocalized(const QString& format, const std::vector<QVariant>& arguments);

} // namespace platform::foundation
