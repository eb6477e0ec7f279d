#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/ordered_map.hpp>

// The object type of JSON: members in the order they were written, as in
// nlohmann's ordered_map, with a hash index of positions beside them so that
// a lookup or an insert costs the same for the ten members of a setting as
// for the hundred thousand icons of a big profile. The index holds positions
// only, so it costs a few bytes per member, and objects too small to gain
// from it have none. Const members never change it: documents may be read
// from several threads at once.
template <class StringType, class T, class IgnoredLess = std::less<StringType>,
          class Allocator = std::allocator<std::pair<const StringType, T>>>
class OrderedObject : public nlohmann::ordered_map<StringType, T, IgnoredLess, Allocator> {
  using Base = nlohmann::ordered_map<StringType, T, IgnoredLess, Allocator>;
  template <class K>
  static constexpr bool Key = std::is_convertible_v<const K&, std::string_view>;

 public:
  using typename Base::const_iterator;
  using typename Base::iterator;
  using typename Base::key_type;
  using typename Base::mapped_type;
  using typename Base::size_type;
  using typename Base::value_type;

  OrderedObject() noexcept(noexcept(Base())) : Base() {}
  explicit OrderedObject(const Allocator& alloc) noexcept(noexcept(Base(alloc))) : Base(alloc) {}
  template <class It>
  OrderedObject(It first, It last, const Allocator& alloc = Allocator()) : Base(first, last, alloc) {
    rebuildIndex();
  }
  OrderedObject(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : Base(init, alloc) {
    rebuildIndex();
  }

  template <class K>
  requires Key<K> std::pair<iterator, bool> emplace(K&& key, T&& value) {
    if (auto at = position(key); at != npos) return {this->begin() + static_cast<std::ptrdiff_t>(at), false};
    Base::Container::emplace_back(std::forward<K>(key), std::move(value));
    indexLast();
    return {std::prev(this->end()), true};
  }

  template <class K>
  requires Key<K> T& operator[](K&& key) { return emplace(std::forward<K>(key), T{}).first->second; }

  template <class K>
  requires Key<K>
  const T& operator[](const K& key) const { return at(key); }

  template <class K>
  requires Key<K> T& at(const K& key) {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }
  template <class K>
  requires Key<K>
  const T& at(const K& key) const {
    auto it = find(key);
    if (it == this->end()) throw std::out_of_range("key not found");
    return it->second;
  }

  template <class K>
  requires Key<K> size_type count(const K& key)
  const { return position(key) == npos ? 0 : 1; }

  template <class K>
  requires Key<K> iterator find(const K& key) {
    auto at = position(key);
    return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
  }
  template <class K>
  requires Key<K> const_iterator find(const K& key)
  const {
    auto at = position(key);
    return at == npos ? this->end() : this->begin() + static_cast<std::ptrdiff_t>(at);
  }

  template <class K>
  requires Key<K> size_type erase(const K& key) {
    auto it = find(key);
    if (it == this->end()) return 0;
    erase(it);
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(iterator first, iterator last) {
    auto offset = first - this->begin();
    Base::erase(first, last);
    rebuildIndex();
    return this->begin() + offset;
  }

  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, T(value.second)); }
  template <class InputIt, class = std::enable_if_t<std::is_convertible_v<
                               typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (auto it = first; it != last; ++it) insert(*it);
  }

  void clear() noexcept {
    Base::Container::clear();
    slots_.clear();
  }

 private:
  static constexpr size_type npos = static_cast<size_type>(-1);
  // Below this many members a scan is as quick as hashing.
  static constexpr size_type indexFrom = 16;

  const value_type& member(size_type at) const { return *(this->begin() + static_cast<std::ptrdiff_t>(at)); }

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  template <class K>
  size_type position(const K& key) const {
    const std::string_view wanted(key);
    if (slots_.empty()) {
      for (size_type i = 0; i < this->size(); ++i)
        if (std::string_view(member(i).first) == wanted) return i;
      return npos;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hashOf(wanted) & mask;; slot = (slot + 1) & mask) {
      std::uint32_t entry = slots_[slot];
      if (entry == 0) return npos;
      if (std::string_view(member(entry - 1).first) == wanted) return entry - 1;
    }
  }

  void place(size_type at) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = hashOf(member(at).first) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(at + 1);
  }

  // Keeps the table at most half full.
  void rebuildIndex() {
    slots_.clear();
    if (this->size() < indexFrom) return;
    std::size_t capacity = 64;
    while (capacity < this->size() * 2) capacity *= 2;
    slots_.assign(capacity, 0);
    for (size_type i = 0; i < this->size(); ++i) place(i);
  }

  void indexLast() {
    if (slots_.empty() || this->size() * 2 > slots_.size()) rebuildIndex();
    else place(this->size() - 1);
  }

  std::vector<std::uint32_t> slots_;
};
