// Reference counting: retain/release, a per-frame release pool, an RAII holder and a retaining list.
//
// Objects made by `create` functions start with one reference owned by the release pool; the
// director drains the pool at the end of every frame, so an object nobody retained dies then.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the release pool; returns this for chaining.
    Ref* autorelease();
    unsigned referenceCount() const { return references_; }

    // Number of Ref objects alive in the process (leak checks in tests).
    static std::size_t liveCount();

protected:
    Ref();

private:
    unsigned references_ = 1;
};

// The process-wide release pool. Draining releases each pending object once, in the order added;
// objects autoreleased while draining are released in the same drain.
namespace ReleasePool {
void add(Ref* object);
void drain();
std::size_t pendingCount();
}  // namespace ReleasePool

// Retains what it holds; releases on reset and destruction.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* object) : object_(object) {  // NOLINT: implicit by design, like a raw pointer
        if (object_) object_->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.object_) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& other) : RefPtr(other.get()) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other) {
        RefPtr(other).swap(*this);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept {
        RefPtr(std::move(other)).swap(*this);
        return *this;
    }
    RefPtr& operator=(T* object) {
        RefPtr(object).swap(*this);
        return *this;
    }

    void reset() {
        if (T* old = std::exchange(object_, nullptr)) old->release();
    }
    void swap(RefPtr& other) noexcept { std::swap(object_, other.object_); }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }
    operator T*() const { return object_; }  // NOLINT: lets holders pass where raw pointers are taken

private:
    T* object_ = nullptr;
};

// An ordered list that retains its elements.
template <class T>
class RefVector {
public:
    RefVector() = default;
    RefVector(const RefVector& other) : items_(other.items_) { retainAll(); }
    RefVector& operator=(const RefVector& other) {
        if (this != &other) {
            RefVector copy(other);
            std::swap(items_, copy.items_);
        }
        return *this;
    }
    RefVector(RefVector&& other) noexcept : items_(std::move(other.items_)) { other.items_.clear(); }
    RefVector& operator=(RefVector&& other) noexcept {
        if (this != &other) {
            clear();
            items_ = std::move(other.items_);
            other.items_.clear();
        }
        return *this;
    }
    ~RefVector() { clear(); }

    void pushBack(T* object) {
        if (!object) return;
        object->retain();
        items_.push_back(object);
    }
    void insert(std::size_t index, T* object) {
        if (!object) return;
        if (index > items_.size()) index = items_.size();
        object->retain();
        items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), object);
    }
    // Removes the first occurrence; returns whether it was there.
    bool eraseObject(T* object) {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            if (items_[i] == object) {
                erase(i);
                return true;
            }
        }
        return false;
    }
    void erase(std::size_t index) {
        if (index >= items_.size()) return;
        T* object = items_[index];
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        object->release();
    }
    void clear() {
        std::vector<T*> old;
        old.swap(items_);
        for (T* object : old) object->release();
    }
    // Index of the object, or -1.
    long indexOf(const T* object) const {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (items_[i] == object) return static_cast<long>(i);
        return -1;
    }
    bool contains(const T* object) const { return indexOf(object) >= 0; }

    T* at(std::size_t index) const { return index < items_.size() ? items_[index] : nullptr; }
    T* operator[](std::size_t index) const { return at(index); }
    T* front() const { return items_.empty() ? nullptr : items_.front(); }
    T* back() const { return items_.empty() ? nullptr : items_.back(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void retainAll() {
        for (T* object : items_) object->retain();
    }
    std::vector<T*> items_;
};

}  // namespace engine
