#pragma once

#include <QString>

namespace quillory {

// The store notifications, posted on the default notification centre. Plain names;
// observers register for any object and no notification carries further information.
namespace StoreNotifications {

// The store manager, on the main queue, after each change one of its stores reported.
inline const QString dataModelDidFetchReminders = QStringLiteral("DataModelDidFetchRemindersNotification");
// The store manager, when a switch of stores has ended.
inline const QString remindersSuccessfulLoading = QStringLiteral("RemindersSuccessfulLoadingNotification");
// The store manager, when access to reminders was refused, before it falls back.
inline const QString remindersUnsuccessful = QStringLiteral("RemindersUnsuccessfulNotification");
// The reminders store adapter, when access was refused (posted on the main thread).
inline const QString remindersPermissionNotAuthorized = QStringLiteral("RemindersPermissionNotAuthorizedNotification");
// The reminders store adapter, when access was granted (posted on the main thread).
inline const QString remindersPermissionUserDidAuthorize = QStringLiteral("RemindersPermissionUserDidAuthorizeNotification");

} // namespace StoreNotifications

} // namespace quillory
