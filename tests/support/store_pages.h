// Where the rows of a settings store file stand, for tests that damage exactly one part of it.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace testsupport {

// The pages (numbered from 1) of one table or index of an SQLite file, by its dbstat table.
inline std::vector<int> pagesOf(const std::string& path, const std::string& name) {
    std::vector<int> pages;
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT pageno FROM dbstat WHERE name = ?1 ORDER BY pageno", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) pages.push_back(sqlite3_column_int(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return pages;
}

// `bytes` with every byte of the given pages (4096 bytes each) turned into something else.
inline std::string garblePages(std::string bytes, const std::vector<int>& pages) {
    for (int page : pages)
        for (std::size_t i = std::size_t(page - 1) * 4096; i < std::size_t(page) * 4096 && i < bytes.size(); ++i)
            bytes[i] = char(bytes[i] ^ 0xA5);
    return bytes;
}

}  // namespace testsupport
