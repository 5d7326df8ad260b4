#include "lat2cyr/latin_to_cyrillic.h"
#include <gtest/gtest.h>
TEST(Placeholder, Builds) {}
