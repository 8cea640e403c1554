#pragma once

#include <cstdint>
#include <string>

#include "framework/kernel/LogItem.h"

namespace ravelo {

// A log item as the logging service holds it, writes it into the day's file
// and reads it back from there.
//
// File line: time of day, host, program kind ("Console", "Server " or empty),
// user, label, message, priority, module id, user field (hex), separated by
// tabs and ended by CR LF.
//
// Threads: a value of the logging thread.
class CKernelLogItem : public CLogItem {
public:
    CKernelLogItem() = default;
    CKernelLogItem(const std::string& label, const std::string& message, uint8_t priority, uint32_t userField);

    // The item's file line, at most size - 1 characters and a zero; returns
    // buffer. Control characters inside the texts (tabs, CR, LF ...) become
    // blanks, and a line too long for the buffer loses the end of its
    // message, so that every item stays exactly one line ending with CR LF.
    char* FormatLine(char* buffer, int size) const;

    // Reads a line that FormatLine wrote (with or without its line end);
    // dayStart is the package time of that day's midnight, to which the
    // line's time of day is added. False, and the item unchanged, for a line
    // that is not an item.
    bool ParseLine(const std::string& line, int64_t dayStart);
};

}  // namespace ravelo
