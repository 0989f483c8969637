// For the frontend's test programs that host the application object: a CApp whose message
// boxes are recorded instead of shown (each answers OK), so a test reads what would have been
// said.
#ifndef FRONTEND_APP_TEST_UTIL_H
#define FRONTEND_APP_TEST_UTIL_H

#include <string>
#include <vector>

#include "app.h"

class CRecordingApp : public CApp {
 public:
  int DoMessageBox(LPCSTR prompt, UINT, UINT) override {
    boxes.push_back(prompt);
    return IDOK;
  }
  std::vector<std::string> boxes;  // the prompts, in order
};

#endif
