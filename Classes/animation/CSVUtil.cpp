/*
 * Copies a whole resource into a new[] buffer with one extra zero byte at the end, which the
 * reported size leaves out.
 */
#include "animation/CSVUtil.h"

#include <algorithm>

#include "engine/files.h"

unsigned char* CSVUtil::readCsv(const char* name, std::size_t* size) {
    if (size) *size = 0;
    std::optional<engine::Bytes> bytes = engine::Files::read(name ? name : "");
    if (!bytes) return nullptr;
    auto* copy = new unsigned char[bytes->size() + 1];
    std::copy(bytes->begin(), bytes->end(), copy);
    copy[bytes->size()] = 0;
    if (size) *size = bytes->size();
    return copy;
}
