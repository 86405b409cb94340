#pragma once
// A small in-memory database of numeric tables for the script tests.
#include <map>
#include <string>
#include <vector>

#include "core/ScriptDatabase.h"

struct FakeDbTable : IScriptDbTable {
    std::vector<std::string> x, y;
    std::vector<std::vector<double>> data;   // data[x][y]
    int32_t NamePosition(char axis, std::string_view name) const override
    {
        const auto& list = axis == 'x' ? x : y;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == name) return int32_t(i);
        return -1;
    }
    double* Cell(int32_t ix, int32_t iy) override
    {
        if (ix < 0 || size_t(ix) >= data.size() || iy < 0 || size_t(iy) >= data[size_t(ix)].size()) return nullptr;
        return &data[size_t(ix)][size_t(iy)];
    }
};

struct FakeDb : IScriptDatabase {
    std::map<std::string, std::map<std::string, FakeDbTable>> sets;
    IScriptDbTable* FindTable(std::string_view set, std::string_view table) override
    {
        auto s = sets.find(std::string(set));
        if (s == sets.end()) return nullptr;
        auto t = s->second.find(std::string(table));
        return t == s->second.end() ? nullptr : &t->second;
    }
    // A 3 x 3 table "tbl" in "common" with lists x {"a","b","c"}, y {"p","q","r"}
    // and cell (x, y) = 10 x + y.
    static FakeDb OneTable()
    {
        FakeDb db;
        auto& t = db.sets["common"]["tbl"];
        t.x = {"a", "b", "c"};
        t.y = {"p", "q", "r"};
        t.data = {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}};
        return db;
    }
};
