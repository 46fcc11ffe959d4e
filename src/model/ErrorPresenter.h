#pragma once

#include "platform/foundation/Error.h"

namespace quillory {

// How the store shows an error to the user before the program stops. The program's
// alert is installed at start; until then (and in tests) errors go to the system log.
class ErrorPresenter {
public:
    // The user-information key of the store file an error is about.
    static inline const QString storeFileKey = QStringLiteral("storeFile");

    virtual ~ErrorPresenter() = default;
    virtual void presentError(const platform::Error& error) = 0;

    static ErrorPresenter& current();
    // Installs `presenter` (not owned); nullptr restores the log. Returns the previous one.
    static ErrorPresenter* install(ErrorPresenter* presenter);

    // "The file “…” was left as it was." for the error's store file; empty without one.
    static QString storeFileLeftAsItWas(const platform::Error& error);
};

// The program's presentation: a critical alert with the error's description as its
// message and, as informative text, the reason and the store file, left untouched.
class AlertErrorPresenter final : public ErrorPresenter {
public:
    void presentError(const platform::Error& error) override;
};

} // namespace quillory
