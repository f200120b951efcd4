// The main of every GoogleTest program of the suite: its tests run inside the process's own folders.

#include "test_support.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const testing_support::ProcessFolders folders;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
