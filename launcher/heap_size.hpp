#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Turns each "-Xmx<p>%" with 1 <= p <= 200.0001 into "-Xmx<megabytes>m" of
// the physical memory.
void resolveHeapPercentages(std::vector<std::string>& jvmOptions);

// The machine's physical memory in bytes; 0 when it cannot be read.
std::int64_t get_ram_size();
