#pragma once
// Objects that note their destruction in a shared log, so a container test
// sees what was deleted and in which order: a plain record, and a derived
// class deleted through its base.

#include <string>
#include <utility>
#include <vector>

namespace ravelo::test {

struct Record {
    Record(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    ~Record() { log->push_back(name); }
    std::string name;
    std::vector<std::string>* log;
};

struct Base {
    virtual ~Base() = default;
};

struct Derived : Base {
    explicit Derived(std::vector<std::string>* log) : log(log) {}
    ~Derived() override { log->push_back("derived"); }
    std::vector<std::string>* log;
};

}  // namespace ravelo::test
