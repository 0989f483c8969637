// Text helpers shared by vennkit's test programs, native and cross-built alike: a whole file
// read into a string, its lines, and an output routine (the library's printf-like callbacks)
// that appends to a std::string.
#ifndef VENNKIT_TEST_TEXT_UTIL_H
#define VENNKIT_TEST_TEXT_UTIL_H

#include <stdarg.h>
#include <stdio.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vktest {

// The bytes of a file, empty when it does not open.
inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The lines of a text file, without their line ends.
inline std::vector<std::string> lines_of(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(f, l)) v.push_back(l);
    return v;
}

// Output routine: out is a std::string*, the formatted text is appended to it.
inline int capture(void* out, const char* format, ...) {
    char buf[2048];
    va_list ap;
    va_start(ap, format);
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    static_cast<std::string*>(out)->append(buf);
    return n;
}

}  // namespace vktest

#endif
