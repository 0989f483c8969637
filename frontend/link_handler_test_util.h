// For the tests of links that the shell opens: a copy of the stand-in emulator (FAKE_EMU, a
// Linux path reached through Z:) in a temporary folder of its own, to be named as a protocol's
// handler; started by the shell, it writes a report beside itself.  The copy, its report and
// the folder are removed at the end.
#ifndef FRONTEND_LINK_HANDLER_TEST_UTIL_H
#define FRONTEND_LINK_HANDLER_TEST_UTIL_H

#include <windows.h>

#include <cstdio>
#include <string>

struct LinkHandlerCopy {
  std::string folder, exe, report;
  bool copied = false;
  // prefix names the folder (with the process id), name the copy (name.exe, name.report).
  LinkHandlerCopy(const char* prefix, const char* name) {
    char tmp[MAX_PATH];
    ::GetTempPathA(sizeof(tmp), tmp);
    folder = std::string(tmp) + prefix + std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(folder.c_str(), nullptr);
    exe = folder + "\\" + name + ".exe";
    report = folder + "\\" + name + ".report";
    std::string from = FAKE_EMU;
    if (!from.empty() && from[0] == '/') {
      for (char& c : from)
        if (c == '/') c = '\\';
      from = "Z:" + from;
    }
    copied = ::CopyFileA(from.c_str(), exe.c_str(), FALSE) != 0;
  }
  ~LinkHandlerCopy() {
    ::DeleteFileA(report.c_str());
    ::DeleteFileA(exe.c_str());
    ::RemoveDirectoryA(folder.c_str());
  }
  LinkHandlerCopy(const LinkHandlerCopy&) = delete;
  LinkHandlerCopy& operator=(const LinkHandlerCopy&) = delete;
  // The handler's command line for a protocol's shell\open\command.
  std::string Command() const { return "\"" + exe + "\" \"%1\""; }
  // The report's text once the handler has written it ("" when it did not within ms).
  std::string WaitForReport(DWORD ms) const {
    DWORD until = ::GetTickCount() + ms;
    do {
      if (FILE* f = fopen(report.c_str(), "rb")) {
        std::string text;
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof(buf), f)) > 0) text.append(buf, n);
        fclose(f);
        if (!text.empty()) return text;
      }
      ::Sleep(20);
    } while (::GetTickCount() < until);
    return "";
  }
};

#endif
