#pragma once
// A record that a checker reads in order: what has not been consumed yet
// stays at the front until consume() drops it.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace synth {

template <typename T>
class Log {
public:
    void add(T item) { items_.push_back(std::move(item)); }
    // Everything not yet consumed, oldest first.
    const std::vector<T>& pending() const { return items_; }
    bool empty() const { return items_.empty(); }
    void consume(std::size_t count) {
        items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(std::min(count, items_.size())));
    }
    void clear() { items_.clear(); }

private:
    std::vector<T> items_;
};

}  // namespace synth
