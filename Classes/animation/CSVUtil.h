// Whole-file reads of resources into a caller-owned buffer (the animation reader uses it).
#pragma once

#include <cstddef>

class CSVUtil {
public:
    // A new[]-allocated copy of the file's exact bytes, or nullptr when it cannot be read.
    // The caller releases it with delete[]. `size` (optional) receives the byte count.
    static unsigned char* readCsv(const char* name, std::size_t* size = nullptr);
};
