#pragma once
// How an upload may reach its host, as the installation says: whom to trust
// besides the system's authorities, and when to give up.
#include <QString>

struct TransferLimits {
    QString extraCaFile; // trusted besides the system's authorities; empty for none
    int connectTimeoutSeconds = 15;
    // An upload slower than lowSpeedBytes a second for lowSpeedSeconds is
    // given up; none may take longer than totalTimeoutSeconds, however it trickles.
    int lowSpeedSeconds = 30;
    int lowSpeedBytes = 1024;
    int totalTimeoutSeconds = 60;
};
