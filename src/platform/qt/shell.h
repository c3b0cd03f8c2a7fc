#pragma once

#include "platform/services.h"

#include <QString>

namespace namfex {

// The desktop's own opener (xdg-open on Linux).
class DesktopOpener final : public DocumentOpener
{
public:
    void open(const QString& target) override;
};

} // namespace namfex
