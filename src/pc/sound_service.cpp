/*
 * Queues dropped paths in order and keeps one listen flag, rescheduling the machine at each
 * request.
 */
#include "pc/sound_service.h"

#include <utility>

namespace pc {

void SoundService::drop(std::string host_path) {
    drops_.push_back(std::move(host_path));
    machine_.reschedule();
}

std::string SoundService::take_drop() {
    // The queue must not be empty: check drop_waiting() first.
    std::string path = std::move(drops_.front());
    drops_.pop_front();
    return path;
}

void SoundService::request_listen() {
    listen_ = true;
    machine_.reschedule();
}

bool SoundService::take_listen() {
    return std::exchange(listen_, false);
}

}  // namespace pc
