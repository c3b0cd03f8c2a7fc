#pragma once

#include <QString>

namespace namfex {

// Hands documents and web addresses to the desktop, which opens them with the user's
// default program. Returns at once; a target nothing can open is dropped silently.
class DocumentOpener
{
public:
    virtual ~DocumentOpener() = default;
    // target: a local file path or a web address.
    virtual void open(const QString& target) = 0;
};

// The desktop's own opener (xdg-open on Linux).
class DesktopOpener final : public DocumentOpener
{
public:
    void open(const QString& target) override;
};

} // namespace namfex
