#pragma once
// Stored preferences: typed integers, floats and texts under text keys, kept across runs.
// A key that was never written reads as 0, 0.0 or "". A value written is read back at once;
// when it reaches storage is the backend's business.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace engine {

class PrefsStore {
  public:
    virtual ~PrefsStore() = default;
    virtual void setInt(const std::string& key, std::int32_t value) = 0;
    virtual void setFloat(const std::string& key, float value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    /// The stored value, or 0 / 0.0 / "" when the key is missing or holds another type.
    virtual std::int32_t getInt(const std::string& key) const = 0;
    virtual float getFloat(const std::string& key) const = 0;
    virtual std::string getString(const std::string& key) const = 0;
    virtual bool hasKey(const std::string& key) const = 0;
    /// Gives a store that works in the background the chance to report on the caller's thread;
    /// the program calls it once a frame.
    virtual void poll() {}
};

/// Preferences held in memory only (tests, runs that must not touch the disk).
class MemoryPrefsStore : public PrefsStore {
  public:
    using Value = std::variant<std::int32_t, float, std::string>;
    void setInt(const std::string& key, std::int32_t value) override { values_[key] = value; }
    void setFloat(const std::string& key, float value) override { values_[key] = value; }
    void setString(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    std::int32_t getInt(const std::string& key) const override { return get<std::int32_t>(key); }
    float getFloat(const std::string& key) const override { return get<float>(key); }
    std::string getString(const std::string& key) const override { return get<std::string>(key); }
    bool hasKey(const std::string& key) const override { return values_.count(key) > 0; }
    const std::map<std::string, Value>& values() const { return values_; }

  private:
    template <typename T>
    T get(const std::string& key) const {
        auto it = values_.find(key);
        if (it == values_.end())
            return T{};
        if (const T* value = std::get_if<T>(&it->second))
            return *value;
        return T{};
    }
    std::map<std::string, Value> values_;
};

}  // namespace engine
