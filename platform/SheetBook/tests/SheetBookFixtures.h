// The files of the tests' fixtures folder, built into the test program.
#pragma once

#include <stddef.h>

struct SheetBookFixture {
  const char* name;  // nullptr ends the table
  const unsigned char* data;
  size_t size;
};

extern const SheetBookFixture kSheetBookFixtures[];
