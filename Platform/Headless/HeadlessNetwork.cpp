#include "Platform/Headless/HeadlessNetwork.h"

namespace headless {

HeadlessWiFiInterface::HeadlessWiFiInterface(std::optional<std::string> name, bool poweredOn)
    : name_(std::move(name)), poweredOn_(poweredOn) {}

std::optional<std::string> HeadlessWiFiInterface::interfaceName() const {
  std::lock_guard lock(mutex_);
  return name_;
}

std::optional<std::string> HeadlessWiFiInterface::ssid() const {
  std::lock_guard lock(mutex_);
  return ssid_;
}

bool HeadlessWiFiInterface::powerOn() const {
  std::lock_guard lock(mutex_);
  return poweredOn_;
}

std::optional<std::string> HeadlessWiFiInterface::setPower(bool on) {
  std::lock_guard lock(mutex_);
  ++setPowerCalls_;
  if (powerFails_) return "The operation couldn't be completed.";
  poweredOn_ = on;
  return std::nullopt;
}

std::optional<std::vector<platform::WiFiNetworkProfile>> HeadlessWiFiInterface::networkProfiles() const {
  std::lock_guard lock(mutex_);
  return profiles_;
}

void HeadlessWiFiInterface::setSSID(std::optional<std::string> ssid) {
  std::lock_guard lock(mutex_);
  ssid_ = std::move(ssid);
}

void HeadlessWiFiInterface::setPowered(bool on) {
  std::lock_guard lock(mutex_);
  poweredOn_ = on;
}

void HeadlessWiFiInterface::setPowerFails(bool fails) {
  std::lock_guard lock(mutex_);
  powerFails_ = fails;
}

void HeadlessWiFiInterface::setNetworkProfiles(std::optional<std::vector<platform::WiFiNetworkProfile>> profiles) {
  std::lock_guard lock(mutex_);
  profiles_ = std::move(profiles);
}

int HeadlessWiFiInterface::setPowerCalls() const {
  std::lock_guard lock(mutex_);
  return setPowerCalls_;
}

std::shared_ptr<platform::WiFiInterface> HeadlessWiFiClient::defaultInterface() const {
  std::lock_guard lock(mutex_);
  return default_;
}

std::optional<std::vector<std::shared_ptr<platform::WiFiInterface>>> HeadlessWiFiClient::interfaces() const {
  std::lock_guard lock(mutex_);
  if (interfaces_.empty()) return std::nullopt;
  return std::vector<std::shared_ptr<platform::WiFiInterface>>(interfaces_.begin(), interfaces_.end());
}

std::shared_ptr<HeadlessWiFiInterface> HeadlessWiFiClient::addInterface(std::optional<std::string> name,
                                                                        bool poweredOn) {
  auto interface = std::make_shared<HeadlessWiFiInterface>(std::move(name), poweredOn);
  std::lock_guard lock(mutex_);
  interfaces_.push_back(interface);
  if (!default_) default_ = interface;
  return interface;
}

void HeadlessWiFiClient::setDefaultInterface(std::shared_ptr<HeadlessWiFiInterface> interface) {
  std::lock_guard lock(mutex_);
  default_ = std::move(interface);
}

void HeadlessWiFiClient::removeInterfaces() {
  std::lock_guard lock(mutex_);
  interfaces_.clear();
  default_.reset();
}

class HeadlessNetworkConfiguration::Store final : public platform::DynamicStore {
 public:
  explicit Store(const HeadlessNetworkConfiguration& owner) : owner_(owner) {}
  std::optional<nlohmann::json> value(const std::string& key) const override { return owner_.storeValue(key); }

 private:
  const HeadlessNetworkConfiguration& owner_;
};

std::optional<std::vector<platform::NetworkService>> HeadlessNetworkConfiguration::currentServices(
    const std::string&) const {
  std::lock_guard lock(mutex_);
  return services_;
}

std::unique_ptr<platform::DynamicStore> HeadlessNetworkConfiguration::openDynamicStore(const std::string&) const {
  std::lock_guard lock(mutex_);
  if (!storeAvailable_) return nullptr;
  return std::make_unique<Store>(*this);
}

std::optional<nlohmann::json> HeadlessNetworkConfiguration::storeValue(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = store_.find(key);
  if (it == store_.end()) return std::nullopt;
  return it->second;
}

void HeadlessNetworkConfiguration::setServices(std::optional<std::vector<platform::NetworkService>> services) {
  std::lock_guard lock(mutex_);
  services_ = std::move(services);
}

void HeadlessNetworkConfiguration::addService(platform::NetworkService service) {
  std::lock_guard lock(mutex_);
  if (!services_) services_.emplace();
  services_->push_back(std::move(service));
}

void HeadlessNetworkConfiguration::addEthernet(const std::string& bsdName, const std::string& displayName) {
  addService({true, platform::NetworkInterface{platform::networkInterfaceTypeEthernet, bsdName, displayName}});
}

void HeadlessNetworkConfiguration::setStoreAvailable(bool available) {
  std::lock_guard lock(mutex_);
  storeAvailable_ = available;
}

void HeadlessNetworkConfiguration::setStoreValue(const std::string& key, std::optional<nlohmann::json> value) {
  std::lock_guard lock(mutex_);
  if (value) store_[key] = std::move(*value);
  else store_.erase(key);
}

void HeadlessNetworkConfiguration::setLinkActive(const std::string& bsdName, bool active) {
  setStoreValue("State:/Network/Interface/" + bsdName + "/Link", nlohmann::json{{"Active", active}});
}

struct HeadlessLocation::State {
  std::mutex mutex;
  platform::LocationAuthorization status = platform::LocationAuthorization::notDetermined;
  int managersMade = 0;
  int requests = 0;
};

class HeadlessLocation::Manager final : public platform::LocationManager {
 public:
  explicit Manager(std::shared_ptr<State> state) : state_(std::move(state)) {}
  platform::LocationAuthorization authorizationStatus() const override {
    std::lock_guard lock(state_->mutex);
    return state_->status;
  }
  void requestWhenInUseAuthorization() override {
    std::lock_guard lock(state_->mutex);
    ++state_->requests;
  }

 private:
  std::shared_ptr<State> state_;
};

HeadlessLocation::HeadlessLocation() : state_(std::make_shared<State>()) {}

std::shared_ptr<platform::LocationManager> HeadlessLocation::makeManager() {
  {
    std::lock_guard lock(state_->mutex);
    ++state_->managersMade;
  }
  return std::make_shared<Manager>(state_);
}

void HeadlessLocation::setStatus(platform::LocationAuthorization status) {
  std::lock_guard lock(state_->mutex);
  state_->status = status;
}

int HeadlessLocation::managersMade() const {
  std::lock_guard lock(state_->mutex);
  return state_->managersMade;
}

int HeadlessLocation::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->requests;
}

}  // namespace headless
