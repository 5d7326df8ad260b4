// SPDX-License-Identifier: GPL-3.0-or-later
// Rows that either filter, translitor or lat2cyr, runs: what the one stream
// driver gives both, in one table with the program as a column.
#pragma once

#include "tests/harness.h"
#include "tests/translitor_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace filter_test {

enum filter_program { translitor, lat2cyr };

inline const char *const program_names[] = {"Translitor", "Lat2cyr"};
inline const std::string program_paths[] = {TRANSLITOR_BIN, LAT2CYR_BIN};

// A row and the program it runs; "%P" in the row's arguments and expected
// output stands for the program's path.
struct filter_row {
    filter_program program;
    cli_row row;
};

inline void PrintTo(const filter_row &r, std::ostream *os)
{
    *os << program_names[r.program] << " ";
    PrintTo(r.row, os);
}

// The row's name after its program's.
inline std::string
filter_row_name(const testing::TestParamInfo<filter_row> &info)
{
    return std::string(program_names[info.param.program]) + info.param.row.name;
}

// The row with "%P" expanded.
inline cli_row expanded(const filter_row &r)
{
    const std::string &path = program_paths[r.program];
    cli_row row = r.row;
    for (std::string &arg : row.args)
        arg = replaced(arg, {{"%P", path}});
    row.stdout_ = replaced(row.stdout_, {{"%P", path}});
    row.stderr_ = replaced(row.stderr_, {{"%P", path}});
    return row;
}

// Rows whose locale cannot be made here are skipped.
class filter_table : public testing::TestWithParam<filter_row> {
  protected:
    void SetUp() override
    {
        std::string locale = translitor_test::row_locale(GetParam().row);
        if (locale != "C" && locale != "POSIX")
            NEED_LOCALE(locale);
    }
};

} // namespace filter_test
