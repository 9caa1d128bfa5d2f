#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// A fresh directory of a random name under the system's temporary
// directory, or "" if none could be made: another build's tests may run at
// the same time. Portable where mkdtemp is not (Windows).
inline std::string makeTemporaryDirectory(const std::string& prefix)
{
    std::random_device entropy;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path p = std::filesystem::temp_directory_path() / (prefix + std::to_string(entropy()));
        std::error_code error;
        if (std::filesystem::create_directory(p, error)) {
            return p.string();
        }
    }
    return "";
}
