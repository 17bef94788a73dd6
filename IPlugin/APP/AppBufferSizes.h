// The device buffer sizes the preferences dialog offers, in frames.
#pragma once

namespace iplugin
{

inline const char* const kBufferSizeOptions[] = {"32",  "64",   "96",   "128",  "192", "256",
                                                 "512", "1024", "2048", "4096", "8192"};
constexpr int kNumBufferSizeOptions = int(sizeof(kBufferSizeOptions) / sizeof(kBufferSizeOptions[0]));

} // namespace iplugin
