#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace orvandel::test {

// Names each case of a table-driven test (TEST_P) after the `name` member of its row, so that
// every case reports itself by a name a reader finds in the table. GoogleTest takes letters,
// digits and underscores only; anything else becomes an underscore.
struct CaseName
{
    template <typename Row> std::string operator()(const ::testing::TestParamInfo<Row>& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        }
        return name;
    }
};

} // namespace orvandel::test
