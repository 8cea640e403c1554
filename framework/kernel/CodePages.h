#pragma once
// Code-page numbers the system names by their Windows numbers.

#include <cstdint>

namespace ravelo {

// The ANSI code page of the system's home computers: what an 8-bit text of an unnamed code page
// is read in, and what the system reports as its ANSI code page.
constexpr uint32_t kAnsiCodePage = 1252;

}  // namespace ravelo
