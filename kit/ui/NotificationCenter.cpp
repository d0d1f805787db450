#include "kit/ui/NotificationCenter.h"

#include <algorithm>

namespace kit::ui {

// Deliveries hold the entry's lock; ending the registration takes the same
// lock, so it waits for a delivery that is running on another thread. The lock
// is recursive so that a handler may end its own registration or post again.
struct NotificationObserver::Entry {
    std::string name;
    NotificationCenter::Handler handler;
    std::recursive_mutex lock;
    bool active = true;
};

void NotificationObserver::reset()
{
    if (!m_entry)
        return;
    {
        std::lock_guard guard(m_entry->lock);
        m_entry->active = false;
    }
    m_entry.reset(); // the center drops expired entries on its next use
}

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

NotificationObserver NotificationCenter::addObserverForName(const std::string& name, Handler handler)
{
    auto entry = std::make_shared<NotificationObserver::Entry>();
    entry->name = name;
    entry->handler = std::move(handler);
    std::lock_guard guard(m_mutex);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [](const auto& e) { return e.expired(); }),
                    m_entries.end());
    m_entries.push_back(entry);
    return NotificationObserver(std::move(entry));
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object)
{
    std::vector<std::shared_ptr<NotificationObserver::Entry>> receivers;
    {
        std::lock_guard guard(m_mutex);
        for (const auto& weak : m_entries)
            if (auto entry = weak.lock(); entry && entry->name == name)
                receivers.push_back(std::move(entry));
    }
    const Notification notification {name, object};
    for (const auto& entry : receivers) {
        std::lock_guard guard(entry->lock);
        if (entry->active && entry->handler)
            entry->handler(notification);
    }
}

} // namespace kit::ui
