#include <gtest/gtest.h>

#include <QApplication>

// One QApplication for the whole run, on Qt's offscreen platform (set by CTest).
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
