#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kit::ui {

struct Notification {
    std::string name;
    const void* object = nullptr; // the sender, if any
};

class NotificationCenter;

// A registration with a notification center. It ends when this token is
// destroyed or reset; by then no delivery to it is running on any thread.
class NotificationObserver {
public:
    NotificationObserver() = default;
    ~NotificationObserver() { reset(); }
    NotificationObserver(NotificationObserver&& other) noexcept = default;
    NotificationObserver& operator=(NotificationObserver&& other) noexcept
    {
        reset();
        m_entry = std::move(other.m_entry);
        return *this;
    }

    void reset();
    explicit operator bool() const { return m_entry != nullptr; }

private:
    friend class NotificationCenter;
    struct Entry;
    explicit NotificationObserver(std::shared_ptr<Entry> entry) : m_entry(std::move(entry)) {}
    std::shared_ptr<Entry> m_entry;
};

// Delivers each posted notification at once, on the posting thread, to every
// observer of its name, in the order of registration. Registering, posting
// and ending a registration are safe from any thread.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    using Handler = std::function<void(const Notification&)>;
    // Observes `name` from any sender.
    [[nodiscard]] NotificationObserver addObserverForName(const std::string& name, Handler handler);
    void postNotificationName(const std::string& name, const void* object = nullptr);

private:
    std::mutex m_mutex;
    std::vector<std::weak_ptr<NotificationObserver::Entry>> m_entries;
};

} // namespace kit::ui
