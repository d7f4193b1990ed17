#pragma once
// The values of a few texts met last, found by the texts' stored bytes before a larger lookup:
// kinds and colours repeat line after line. Each text has one slot, chosen by a quick hash of its
// bytes; a text met later takes the slot from an earlier one.
#include <QByteArray>
#include <QByteArrayView>

#include <array>
#include <cstddef>
#include <cstring>

namespace model {

template <typename Value, std::size_t Slots = 64>
class RecentBytes {
public:
    // The value remembered for these bytes; null when their slot holds other bytes.
    const Value* find(QByteArrayView bytes) const
    {
        const Slot& s = m_slots[slotOf(bytes)];
        if (!s.used || s.bytes.size() != bytes.size())
            return nullptr;
        if (!bytes.isEmpty() && std::memcmp(s.bytes.constData(), bytes.data(), size_t(bytes.size())) != 0)
            return nullptr;
        return &s.value;
    }
    void remember(QByteArrayView bytes, const Value& value)
    {
        Slot& s = m_slots[slotOf(bytes)];
        s.bytes = bytes.toByteArray();
        s.value = value;
        s.used = true;
    }
    void clear() { m_slots = {}; }

private:
    struct Slot {
        QByteArray bytes;
        Value value{};
        bool used = false;
    };
    static std::size_t slotOf(QByteArrayView bytes)
    {
        quint32 hash = 2166136261u;   // FNV-1a: these texts are a few bytes
        for (const char c : bytes)
            hash = (hash ^ static_cast<uchar>(c)) * 16777619u;
        return (hash ^ (hash >> 16)) % Slots;
    }
    std::array<Slot, Slots> m_slots{};
};

} // namespace model