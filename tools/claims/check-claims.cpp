// check-claims: recomputes every figure a document claims from the CSV files
// it names, and fails on any that the data no longer gives.
//
//   check-claims DOCUMENT CLAIMS DATA_DIR
//
// CLAIMS is a tab-separated table, one claim a line ('#' starts a comment):
//   QUOTE  FILE  COLUMN  ROWS  CHECK
// QUOTE is text the document must contain (runs of white space count as
// one space), so a figure edited in the text fails its claim as surely as a
// changed CSV. FILE is a CSV under DATA_DIR; FILE#N is the N-th table of a
// file holding several, separated by empty lines. ROWS selects rows by
// conditions on columns, all of which must hold: NAME=TEXT (the field's
// text, in double quotes if it has spaces; an empty TEXT selects empty
// fields), NAME>=NUMBER, NAME<=NUMBER,
// NAME>NUMBER, NAME<NUMBER. "A / B" divides the value of the one row that
// A selects by that of the one B selects; "A / B per NAME,..." does so for
// each value (or set of values) of the named columns, giving one ratio per
// value and leaving out values where A or B has no number. CHECK is one of
//   = V          one value, equal to V to V's last written digit
//   range A B    the smallest value is A, the largest B (to their digits)
//   min V, max V the smallest or the largest value is V
//   fold V       the largest value over the smallest is V
//   < V, > V     every value is below or above V
//   count N      the rows selected (a ratio's: the ratios) number N
// A value is written as in the CSV, 1.2e-11 or 0.0090: 0.0090 means the
// value rounds to it at four decimals, so a trailing zero counts.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<std::string>;

struct Table {
    Row header;
    std::vector<Row> rows;

    int column(const std::string& name) const
    {
        for (std::size_t i = 0; i < header.size(); ++i) {
            if (header[i] == name) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

std::string readFile(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, separator)) {
        fields.push_back(field);
    }
    if (!text.empty() && text.back() == separator) {
        fields.emplace_back();
    }
    return fields;
}

std::string squeezeSpace(const std::string& text)
{
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) {
            out += ' ';
        }
        space = false;
        out += c;
    }
    return out;
}

// The N-th table (from 1) of a CSV file whose tables are separated by empty
// lines. Fields hold no quoted commas in these files.
bool loadTable(const std::string& path, int number, Table& table)
{
    bool ok = false;
    const std::string text = readFile(path, ok);
    if (!ok) {
        return false;
    }
    int current = 1;
    bool inHeader = true;
    for (std::string line : split(text, '\n')) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            if (!inHeader) {
                ++current;
                inHeader = true;
            }
            continue;
        }
        if (current != number) {
            inHeader = false;
            continue;
        }
        if (inHeader) {
            table.header = split(line, ',');
            inHeader = false;
        } else {
            table.rows.push_back(split(line, ','));
        }
    }
    return !table.header.empty();
}

bool parseNumber(const std::string& text, double& value)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// Half a unit of the last digit written: "0.0090" → 0.00005, "37" → 0.5,
// "1.2e-11" → 0.05e-11.
double halfLastDigit(const std::string& text)
{
    const std::size_t e = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, e);
    const int exponent = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    const std::size_t point = mantissa.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
    return 0.5 * std::pow(10.0, exponent - decimals);
}

struct Condition {
    int column = -1;
    std::string op;
    std::string text;
    double number = 0;
};

bool rowMatches(const Row& row, const std::vector<Condition>& conditions)
{
    for (const Condition& c : conditions) {
        const std::string field = c.column < static_cast<int>(row.size()) ? row[c.column] : std::string();
        if (c.op == "=") {
            if (field != c.text) {
                return false;
            }
            continue;
        }
        double v = 0;
        if (!parseNumber(field, v)) {
            return false;
        }
        if ((c.op == ">=" && !(v >= c.number)) || (c.op == "<=" && !(v <= c.number)) ||
            (c.op == ">" && !(v > c.number)) || (c.op == "<" && !(v < c.number))) {
            return false;
        }
    }
    return true;
}

bool parseConditions(const Table& table, const std::string& text, std::vector<Condition>& conditions,
                     std::string& error)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // NAME="TEXT WITH SPACES" is one word.
        std::string word;
        bool quoted = false;
        for (; i < text.size() && (quoted || text[i] != ' '); ++i) {
            if (text[i] == '"') {
                quoted = !quoted;
            } else {
                word += text[i];
            }
        }
        words.push_back(word);
    }
    for (const std::string& word : words) {
        static const char* const ops[] = {">=", "<=", "=", ">", "<"};
        std::size_t at = std::string::npos;
        Condition c;
        for (const char* op : ops) {
            at = word.find(op);
            if (at != std::string::npos) {
                c.op = op;
                break;
            }
        }
        if (at == std::string::npos || at == 0) {
            error = "'" + word + "' is not NAME=TEXT or a comparison";
            return false;
        }
        c.column = table.column(word.substr(0, at));
        if (c.column < 0) {
            error = "no column '" + word.substr(0, at) + "'";
            return false;
        }
        c.text = word.substr(at + c.op.size());
        if (c.op != "=" && !parseNumber(c.text, c.number)) {
            error = "'" + c.text + "' is not a number";
            return false;
        }
        conditions.push_back(c);
    }
    return true;
}

// The values a claim's ROWS give: one per selected row, or one ratio per
// group. Rows without a number in COLUMN give none.
bool selectValues(const Table& table, int column, const std::string& rowsText, std::vector<double>& values,
                  std::string& error)
{
    const std::size_t slash = rowsText.find(" / ");
    if (slash == std::string::npos) {
        std::vector<Condition> conditions;
        if (!parseConditions(table, rowsText, conditions, error)) {
            return false;
        }
        for (const Row& row : table.rows) {
            double v = 0;
            if (rowMatches(row, conditions) && column < static_cast<int>(row.size()) && parseNumber(row[column], v)) {
                values.push_back(v);
            }
        }
        return true;
    }
    std::string numeratorText = rowsText.substr(0, slash);
    std::string denominatorText = rowsText.substr(slash + 3);
    std::vector<int> groups;
    const std::size_t per = denominatorText.find(" per ");
    if (per != std::string::npos) {
        for (const std::string& name : split(denominatorText.substr(per + 5), ',')) {
            groups.push_back(table.column(name));
            if (groups.back() < 0) {
                error = "no column '" + name + "' to group by";
                return false;
            }
        }
        denominatorText = denominatorText.substr(0, per);
    }
    const int group = groups.empty() ? -1 : groups[0];
    std::vector<Condition> numerator;
    std::vector<Condition> denominator;
    if (!parseConditions(table, numeratorText, numerator, error) ||
        !parseConditions(table, denominatorText, denominator, error)) {
        return false;
    }
    std::map<std::string, std::vector<double>> tops;
    std::map<std::string, std::vector<double>> bottoms;
    std::vector<std::string> order;
    for (const Row& row : table.rows) {
        double v = 0;
        if (column >= static_cast<int>(row.size()) || !parseNumber(row[column], v)) {
            continue;
        }
        std::string key;
        for (int g : groups) {
            key += (g < static_cast<int>(row.size()) ? row[g] : std::string()) + ",";
        }
        if (rowMatches(row, numerator)) {
            if (tops.find(key) == tops.end() && bottoms.find(key) == bottoms.end()) {
                order.push_back(key);
            }
            tops[key].push_back(v);
        }
        if (rowMatches(row, denominator)) {
            if (tops.find(key) == tops.end() && bottoms.find(key) == bottoms.end()) {
                order.push_back(key);
            }
            bottoms[key].push_back(v);
        }
    }
    for (const std::string& key : order) {
        // Grouped, a value where one side has none (a run that flew apart)
        // is no ratio; otherwise each side is one row.
        if (group >= 0 && (tops[key].empty() || bottoms[key].empty())) {
            continue;
        }
        if (tops[key].size() != 1 || bottoms[key].size() != 1) {
            error = "a ratio needs one row above and one below" + (key.empty() ? std::string() : " for " + key) +
                    ", got " + std::to_string(tops[key].size()) + " and " + std::to_string(bottoms[key].size());
            return false;
        }
        values.push_back(tops[key][0] / bottoms[key][0]);
    }
    return true;
}

bool near(double value, const std::string& text)
{
    double expected = 0;
    return parseNumber(text, expected) && std::fabs(value - expected) <= halfLastDigit(text) * (1 + 1e-9);
}

std::string list(const std::vector<double>& values)
{
    std::string text;
    for (std::size_t i = 0; i < values.size() && i < 12; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "%.6g", values[i]);
        text += (i ? ", " : "") + std::string(number);
    }
    return values.size() > 12 ? text + ", ..." : text;
}

bool checkValues(const std::vector<double>& values, const std::string& checkText, std::string& error)
{
    std::istringstream in(checkText);
    std::string op;
    std::string a;
    std::string b;
    in >> op >> a >> b;
    double lo = values.empty() ? 0 : values[0];
    double hi = lo;
    for (double v : values) {
        lo = std::fmin(lo, v);
        hi = std::fmax(hi, v);
    }
    if (op == "count") {
        if (std::to_string(values.size()) != a) {
            error = "counted " + std::to_string(values.size()) + " (" + list(values) + ")";
            return false;
        }
        return true;
    }
    if (values.empty()) {
        error = "no row selected";
        return false;
    }
    bool ok = false;
    if (op == "=") {
        ok = values.size() == 1 && near(values[0], a);
        if (values.size() != 1) {
            error = std::to_string(values.size()) + " rows selected (" + list(values) + "), not one";
            return false;
        }
    } else if (op == "range") {
        ok = near(lo, a) && near(hi, b);
    } else if (op == "min") {
        ok = near(lo, a);
    } else if (op == "max") {
        ok = near(hi, a);
    } else if (op == "fold") {
        ok = near(hi / lo, a);
    } else if (op == "<" || op == ">") {
        double limit = 0;
        if (!parseNumber(a, limit)) {
            error = "'" + a + "' is not a number";
            return false;
        }
        ok = op == "<" ? hi < limit : lo > limit;
    } else {
        error = "unknown check '" + op + "'";
        return false;
    }
    if (!ok) {
        char span[96];
        std::snprintf(span, sizeof span, " (smallest %.6g, largest %.6g, fold %.6g)", lo, hi, hi / lo);
        error = "the data give " + list(values) + span;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: check-claims DOCUMENT CLAIMS DATA_DIR\n");
        return 2;
    }
    bool ok = false;
    const std::string document = squeezeSpace(readFile(argv[1], ok));
    if (!ok) {
        std::fprintf(stderr, "check-claims: cannot read %s\n", argv[1]);
        return 2;
    }
    const std::string claims = readFile(argv[2], ok);
    if (!ok) {
        std::fprintf(stderr, "check-claims: cannot read %s\n", argv[2]);
        return 2;
    }
    const std::string dataDir = argv[3];
    int checked = 0;
    int failed = 0;
    int lineNumber = 0;
    for (std::string line : split(claims, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = split(line, '\t');
        std::string error;
        if (f.size() != 5) {
            error = "needs 5 tab-separated fields, has " + std::to_string(f.size());
        } else if (document.find(squeezeSpace(f[0])) == std::string::npos) {
            error = "the document does not say \"" + f[0] + "\"";
        } else {
            std::string file = f[1];
            int number = 1;
            const std::size_t hash = file.find('#');
            if (hash != std::string::npos) {
                number = std::atoi(file.c_str() + hash + 1);
                file = file.substr(0, hash);
            }
            Table table;
            std::vector<double> values;
            if (!loadTable(dataDir + "/" + file, number, table)) {
                error = "cannot read table " + std::to_string(number) + " of " + file;
            } else if (table.column(f[2]) < 0) {
                error = "no column '" + f[2] + "' in " + f[1];
            } else if (selectValues(table, table.column(f[2]), f[3], values, error)) {
                checkValues(values, f[4], error);
            }
        }
        ++checked;
        if (!error.empty()) {
            ++failed;
            std::printf("%s:%d: \"%s\" (%s, %s, %s, %s): %s\n", argv[2], lineNumber, f.empty() ? "" : f[0].c_str(),
                        f.size() > 1 ? f[1].c_str() : "", f.size() > 2 ? f[2].c_str() : "",
                        f.size() > 3 ? f[3].c_str() : "", f.size() > 4 ? f[4].c_str() : "", error.c_str());
        }
    }
    std::printf("%d of %d claims hold\n", checked - failed, checked);
    return failed == 0 && checked > 0 ? 0 : 1;
}
