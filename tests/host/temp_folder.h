#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

// A folder of its own for each test, removed afterwards.
class TempFolder final {
public:
    TempFolder() {
        std::random_device seed;
        m_path = std::filesystem::temp_directory_path() / ("cesurix-host-" + std::to_string(seed()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path() const { return m_path.string(); }
    /// A name below the folder, written with '/'; Windows separators in the result.
    std::string file(const std::string& name) const {
        return (m_path / std::filesystem::path(name).make_preferred()).string();
    }
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream(m_path / name, std::ios::binary) << text;
        return file(name);
    }

private:
    std::filesystem::path m_path;
};
