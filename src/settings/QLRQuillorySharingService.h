#pragma once

#include "platform/ui/SharingService.h"

#include <vector>

namespace quillory {

// The services the share picker offers, in a fixed order: those the desktop has of
// message, e-mail, Facebook, Twitter, LinkedIn, Sina Weibo and Tencent Weibo. The share
// pages' templates are settings.
class QLRQuillorySharingService {
public:
    QLRQuillorySharingService() = delete;
    // A new list on every call.
    static std::vector<platform::ui::SharingService> sharingServices();
};

} // namespace quillory
