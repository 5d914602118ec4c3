/*
 * Recycles the memory of path steps: operator delete links a dead node's block into a list kept
 * per thread, and operator new takes the newest block from there before it asks the heap.
 */
#include "pathfinding/xNode.h"

#include <new>

namespace {

// Freed node blocks, linked through their first bytes; a few thousand at most are kept.
struct FreeNodes {
    struct Block {
        Block* next;
    };
    static constexpr std::size_t kKeep = 4096;
    Block* head = nullptr;
    std::size_t count = 0;

    ~FreeNodes() {
        while (head) {
            Block* block = head;
            head = block->next;
            ::operator delete(block);
        }
    }
};

FreeNodes& freeNodes() {
    thread_local FreeNodes nodes;
    return nodes;
}

}  // namespace

void* xNode::operator new(std::size_t size) {
    // A derived class without its own operator new can arrive here with a larger size; a kept
    // block would be too small for it, so it goes to the heap.
    if (size == sizeof(xNode)) {
        FreeNodes& nodes = freeNodes();
        if (FreeNodes::Block* block = nodes.head) {
            nodes.head = block->next;
            --nodes.count;
            return block;
        }
    }
    return ::operator new(size);
}

void xNode::operator delete(void* memory, std::size_t size) noexcept {
    if (!memory) return;
    FreeNodes& nodes = freeNodes();
    // With 4096 blocks kept, the next one goes back to the heap.
    if (size == sizeof(xNode) && nodes.count < FreeNodes::kKeep) {
        auto* block = static_cast<FreeNodes::Block*>(memory);
        block->next = nodes.head;
        nodes.head = block;
        ++nodes.count;
        return;
    }
    ::operator delete(memory);
}

xNode* xNode::createWithPosition(engine::Point position) {
    auto* node = new xNode(position);
    node->autorelease();
    return node;
}
