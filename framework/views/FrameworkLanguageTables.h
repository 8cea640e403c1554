#pragma once
// The framework's built-in English tables besides the kernel's: the data model's, the decoder
// records' and the views'. Every program registers them once at start, before CLanguages::Init,
// so that the texts the framework makes (view cells, captions, statuses) are the same wherever
// they are made.

namespace ravelo {

void RegisterFrameworkLanguageTables();

}  // namespace ravelo
