#include "engine/ref.h"

#include "engine/log.h"

namespace engine {
namespace {

std::size_t& liveObjects() {
    static std::size_t count = 0;
    return count;
}

std::vector<Ref*>& pending() {
    static std::vector<Ref*>* objects = new std::vector<Ref*>();
    return *objects;
}

}  // namespace

Ref::Ref() { ++liveObjects(); }
Ref::~Ref() { --liveObjects(); }

void Ref::retain() { ++references_; }

void Ref::release() {
    if (references_ == 0) {
        reportAssertion("release of an object that has no reference left", __FILE__, __func__, __LINE__);
        return;
    }
    if (--references_ == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::add(this);
    return this;
}

std::size_t Ref::liveCount() { return liveObjects(); }

namespace ReleasePool {

void add(Ref* object) {
    if (object) pending().push_back(object);
}

void drain() {
    // Two lists that swap roles keep their capacity, so a frame's drain allocates nothing.
    static std::vector<Ref*>* batch = new std::vector<Ref*>();
    static bool draining = false;
    // A drain from inside a destructor leaves the work to the drain that is running.
    if (draining) return;
    draining = true;
    // Releasing may autorelease more objects (a destructor building a temporary); keep going.
    while (!pending().empty()) {
        batch->swap(pending());
        for (Ref* object : *batch) object->release();
        batch->clear();
    }
    draining = false;
}

std::size_t pendingCount() { return pending().size(); }

}  // namespace ReleasePool
}  // namespace engine
