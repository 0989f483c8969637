#include <gtest/gtest.h>
#include "afx_test_util.h"
#include "printing.h"
static CTestApp theApp;
TEST(PrintJobTest, Placeholder) {}
