#pragma once

#include <string>

// Text as a JSON string, quotes included: quotes and backslashes escaped,
// control characters as \u00XX.
void appendJsonString(std::string& out, const char* text);
