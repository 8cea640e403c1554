/* QueltoSDK: the C interface of the library that talks to the timing appliances.

   Conventions: the handle comes first; a null handle makes a call do nothing and return 0, false
   or null. Texts come back in caller buffers (buffer, length in bytes with the terminator); a text
   that does not fit leaves the empty text. Callbacks other than the message-queue callback run
   only inside zev_sdk_messagequeue_process, on the thread that pumps; make every call on one SDK
   object from that thread. */
#ifndef QUELTO_SDK_H
#define QUELTO_SDK_H

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define ZEV_API __attribute__((visibility("default")))
#else
#define ZEV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The SDK object: opaque to the caller. */
typedef struct zev_sdk zev_sdk;
/* An appliance the SDK object knows of, found by DNS-SD or verified (288 bytes). flags: bit 0
   compatible with this SDK, bit 1 announced by DNS-SD, bit 2 release software. */
typedef struct zev_available_appliance {
    uint64_t key;          /*   0: its hardware address */
    uint32_t ipaddress;    /*   8: network byte order */
    uint32_t model;        /*  12 */
    uint32_t build;        /*  16 */
    uint32_t flags;        /*  20 */
    uint16_t port;         /*  24: the stream service's */
    char fullhostname[64]; /*  26 */
    char hostname[32];     /*  90 */
    char release[32];      /* 122 */
    char system[64];       /* 154 */
    char time[64];         /* 218 */
    uint8_t type;          /* 282 */
    uint8_t reserved[5];   /* 283 */
} zev_available_appliance;

/* The library's version (104 bytes). */
typedef struct zev_version {
    uint32_t build;
    uint8_t major;
    uint8_t minor;
    char version[64];
    char buildkind[32];
    uint8_t reserved[2];
} zev_version;

/* The hardware configuration records the library hands out by address. Each is the record's
   fixed block, little-endian, exactly as it travels on the appliance stream: members keep their
   offsets (the comments), spare bytes are zero and carried unchanged, texts are zero-terminated
   (a longer value is cut to the array size minus one). An id of 0xFFFFFFFF is no reference, a
   coordinate of 0x7FFFFFFF (INT32_MAX) is unset. */

/* A timing device (decoder), keyed by a 64-bit id (112 bytes). */
typedef struct kor_device {
    uint64_t id;              /*   0 */
    uint32_t systemsetupid;   /*   8 */
    uint32_t loopid;          /*  12 */
    uint32_t ioterminalid;    /*  16 */
    uint32_t rfbasestationid; /*  20 */
    uint8_t reserved0[8];     /*  24 */
    uint32_t type;            /*  32 */
    uint32_t version;         /*  36 */
    uint32_t connectionip;    /*  40 */
    uint32_t ipaddress;       /*  44 */
    uint32_t networkmask;     /*  48 */
    uint32_t ntpserver;       /*  52 */
    uint32_t flags;           /*  56 */
    uint32_t statusflags;     /*  60 */
    int32_t latitude;         /*  64 */
    int32_t longitude;        /*  68 */
    uint16_t connectionport;  /*  72 */
    uint8_t startofsecond;    /*  74 */
    uint8_t syncmethod;       /*  75 */
    uint8_t supportflags;     /*  76 */
    char name[32];            /*  77 */
    uint8_t reserved1[3];     /* 109 */
} kor_device;

/* A timing loop (144 bytes). */
typedef struct kor_loop {
    uint32_t id;             /*   0 */
    uint32_t systemsetupid;  /*   4 */
    uint32_t twowayid;       /*   8 */
    uint32_t looppresetid;   /*  12 */
    uint32_t order;          /*  16 */
    uint32_t flags;          /*  20 */
    uint32_t timingflags;    /*  24 */
    uint32_t statusflags;    /*  28 */
    uint32_t xpos;           /*  32 */
    uint32_t ypos;           /*  36 */
    int32_t latitude0;       /*  40 */
    int32_t latitude1;       /*  44 */
    int32_t longitude0;      /*  48 */
    int32_t longitude1;      /*  52 */
    uint32_t looptrigger[3]; /*  56 */
    uint16_t squelch;        /*  68 */
    uint16_t gatetime;       /*  70 */
    char name[16];           /*  72 */
    char description[52];    /*  88 */
    uint8_t reserved[4];     /* 140 */
} kor_loop;

/* A loop preset, shared by every system setup (112 bytes). */
typedef struct kor_looppreset {
    uint32_t id;          /*   0 */
    uint32_t flags;       /*   4 */
    uint32_t timingflags; /*   8 */
    uint16_t gatetime;    /*  12 */
    char name[32];        /*  14 */
    char description[64]; /*  46 */
    uint8_t reserved[2];  /* 110 */
} kor_looppreset;

/* An I/O terminal (144 bytes). */
typedef struct kor_ioterminal {
    uint32_t id;                   /*   0 */
    uint32_t systemsetupid;        /*   4 */
    uint32_t order;                /*   8 */
    uint32_t flags;                /*  12 */
    uint32_t statusflags;          /*  16 */
    uint32_t xpos;                 /*  20 */
    uint32_t ypos;                 /*  24 */
    int32_t latitude;              /*  28 */
    int32_t longitude;             /*  32 */
    uint16_t toggle1period;        /*  36 */
    uint16_t toggle2period;        /*  38 */
    uint16_t wirelessinputholdoff; /*  40 */
    uint16_t inputholdoff[8];      /*  42 */
    char name[16];                 /*  58 */
    char description[56];          /*  74 */
    uint8_t ioflags[8];            /* 130 */
    uint8_t reserved[6];           /* 138 */
} kor_ioterminal;

/* An RF base station (120 bytes). */
typedef struct kor_rfbasestation {
    uint32_t id;            /*   0 */
    uint32_t systemsetupid; /*   4 */
    uint32_t groupid;       /*   8 */
    uint32_t twowayid;      /*  12 */
    uint32_t order;         /*  16 */
    uint32_t flags;         /*  20 */
    uint32_t statusflags;   /*  24 */
    uint32_t xpos;          /*  28 */
    uint32_t ypos;          /*  32 */
    int32_t latitude;       /*  36 */
    int32_t longitude;      /*  40 */
    uint8_t mode;           /*  44 */
    uint8_t timesliceslot;  /*  45 */
    char name[16];          /*  46 */
    char description[52];   /*  62 */
    uint8_t reserved[6];    /* 114 */
} kor_rfbasestation;

/* A group of RF base stations (80 bytes). */
typedef struct kor_rfbasestationgroup {
    uint32_t id;            /*   0 */
    uint32_t systemsetupid; /*   4 */
    uint32_t flags;         /*   8 */
    uint8_t channelset;     /*  12 */
    uint8_t timeslicemode;  /*  13 */
    char name[16];          /*  14 */
    char description[48];   /*  30 */
    uint8_t reserved[2];    /*  78 */
} kor_rfbasestationgroup;

/* A transponder (40 bytes); flags bit 7: the label takes part in the look-up by name. */
typedef struct kor_transponder {
    uint32_t id;               /*   0 */
    uint32_t systemsetupid;    /*   4 */
    uint32_t shortid;          /*   8 */
    uint32_t groupid;          /*  12 */
    uint32_t flags;            /*  16 */
    uint32_t lastactivitydate; /*  20 */
    char label[16];            /*  24 */
} kor_transponder;

/* An RF transponder (40 bytes); flags bit 0: the label takes part in the look-up by name. */
typedef struct kor_rftransponder {
    uint32_t id;               /*   0 */
    uint32_t systemsetupid;    /*   4 */
    uint32_t shortid;          /*   8 */
    uint32_t flags;            /*  12 */
    uint32_t statusflags;      /*  16 */
    uint32_t lastactivitydate; /*  20 */
    char label[16];            /*  24 */
} kor_rftransponder;

/* A group of transponders (80 bytes). */
typedef struct kor_transpondergroup {
    uint32_t id;            /*   0 */
    uint32_t systemsetupid; /*   4 */
    uint32_t flags;         /*   8 */
    char name[16];          /*  12 */
    char description[48];   /*  28 */
    uint8_t reserved[4];    /*  76 */
} kor_transpondergroup;

/* The event records of the hardware manager. Each carries a time-zone offset, a signed byte of
   quarter hours inside its flags; timeofday is the UTC time plus that offset, recomputed when the
   record arrives. Times are signed microseconds since 1970 (UTC), INT64_MAX when unset. */

/* A transponder passing a loop (56 bytes); flags byte 2: the time-zone offset, byte 3: the
   transponder type. */
typedef struct kor_passing {
    int64_t utctime;             /*   0 */
    int64_t timeofday;           /*   8 */
    uint32_t id;                 /*  16 */
    uint32_t systemsetupid;      /*  20 */
    uint32_t loopid;             /*  24 */
    uint32_t rfbasestationid;    /*  28 */
    uint32_t transponderid;      /*  32 */
    uint32_t transpondershortid; /*  36 */
    uint32_t flags;              /*  40 */
    uint32_t userflags;          /*  44 */
    uint16_t strength;           /*  48 */
    uint16_t hits;               /*  50 */
    uint8_t reserved[4];         /*  52 */
} kor_passing;

/* A passing as its first hit reports it (48 bytes); flags byte 0: the transponder type, byte 2:
   the time-zone offset. */
typedef struct kor_passingtrigger {
    int64_t utctime;             /*   0 */
    int64_t timeofday;           /*   8 */
    uint32_t id;                 /*  16 */
    uint32_t systemsetupid;      /*  20 */
    uint32_t loopid;             /*  24 */
    uint32_t transponderid;      /*  28 */
    uint32_t transpondershortid; /*  32 */
    uint32_t flags;              /*  36 */
    uint8_t type;                /*  40 */
    uint8_t reserved[7];         /*  41 */
} kor_passingtrigger;

/* An operator's event (40 bytes); flags byte 2: the time-zone offset. */
typedef struct kor_manualevent {
    int64_t utctime;        /*   0 */
    int64_t timeofday;      /*   8 */
    int64_t userdata;       /*  16 */
    uint32_t id;            /*  24 */
    uint32_t systemsetupid; /*  28 */
    uint32_t flags;         /*  32 */
    uint32_t userflags;     /*  36 */
} kor_manualevent;

/* A loop's trigger (40 bytes); the high byte of flags: the time-zone offset. */
typedef struct kor_looptrigger {
    int64_t utctime;        /*   0 */
    int64_t timeofday;      /*   8 */
    uint32_t id;            /*  16 */
    uint32_t systemsetupid; /*  20 */
    uint32_t triggerid;     /*  24 */
    uint32_t loopid;        /*  28 */
    uint16_t strength;      /*  32 */
    uint16_t temperature;   /*  34 */
    uint16_t flags;         /*  36 */
    uint8_t reserved[2];    /*  38 */
} kor_looptrigger;

/* The inputs and outputs of an I/O terminal (56 bytes); flags byte 2: the time-zone offset. */
typedef struct kor_iostatus {
    int64_t deviceid;       /*   0 */
    int64_t utctime;        /*   8 */
    int64_t timeofday;      /*  16 */
    uint32_t id;            /*  24 */
    uint32_t systemsetupid; /*  28 */
    uint32_t ioterminalid;  /*  32 */
    uint32_t flags;         /*  36 */
    uint32_t analog_in;     /*  40 */
    uint32_t analog_out;    /*  44 */
    uint32_t output;        /*  48 */
    uint8_t input;          /*  52 */
    uint8_t reserved[3];    /*  53 */
} kor_iostatus;

/* An event of an I/O terminal (40 bytes); flags byte 2: the time-zone offset. */
typedef struct kor_ioevent {
    int64_t deviceid;       /*   0 */
    int64_t utctime;        /*   8 */
    int64_t timeofday;      /*  16 */
    uint32_t id;            /*  24 */
    uint32_t systemsetupid; /*  28 */
    uint32_t ioterminalid;  /*  32 */
    uint32_t flags;         /*  36 */
} kor_ioevent;

/* Which driver carries a transponder, and when (40 bytes). */
typedef struct kor_driverinfo {
    int64_t utcbegintime;   /*   0 */
    int64_t utcendtime;     /*   8 */
    uint32_t id;            /*  16 */
    uint32_t systemsetupid; /*  20 */
    uint32_t flags;         /*  24 */
    uint32_t transponderid; /*  28 */
    uint32_t driverid;      /*  32 */
    uint8_t reserved[4];    /*  36 */
} kor_driverinfo;

/* What a transponder reports of itself (48 bytes); flags byte 3: the time-zone offset. */
typedef struct kor_transponderstatus {
    int64_t utctime;             /*   0 */
    int64_t timeofday;           /*   8 */
    uint32_t id;                 /*  16 */
    uint32_t systemsetupid;      /*  20 */
    uint32_t loopid;             /*  24 */
    uint32_t transponderid;      /*  28 */
    uint32_t transpondershortid; /*  32 */
    uint32_t flags;              /*  36 */
    uint16_t batteryinfo;        /*  40 */
    uint8_t batteryvoltage;      /*  42 */
    uint8_t noise;               /*  43 */
    uint8_t strength;            /*  44 */
    uint8_t temperature;         /*  45 */
    uint8_t voltage;             /*  46 */
    uint8_t version;             /*  47 */
} kor_transponderstatus;

/* The noise a loop's receivers hear (40 bytes); flags byte 2: the time-zone offset. */
typedef struct kor_loopstatus {
    int64_t utctime;        /*   0 */
    int64_t timeofday;      /*   8 */
    uint32_t id;            /*  16 */
    uint32_t systemsetupid; /*  20 */
    uint32_t loopid;        /*  24 */
    uint32_t flags;         /*  28 */
    uint8_t noise[4];       /*  32 */
    uint8_t reserved[4];    /*  36 */
} kor_loopstatus;

/* A device's state (40 bytes); the high byte of flags: the time-zone offset. */
typedef struct kor_devicestatus {
    int64_t deviceid;       /*   0 */
    int64_t utctime;        /*   8 */
    int64_t timeofday;      /*  16 */
    uint32_t id;            /*  24 */
    uint32_t systemsetupid; /*  28 */
    uint16_t flags;         /*  32 */
    uint8_t temperature;    /*  34 */
    uint8_t gps;            /*  35 */
    uint8_t voltage;        /*  36 */
    uint8_t reserved[3];    /*  37 */
} kor_devicestatus;

/* An RF transponder's speed (56 bytes); flags byte 3: the time-zone offset. timeofday2 is unset
   while utctime2 is. */
typedef struct kor_rftransponderspeedinfo {
    int64_t utctime;        /*   0 */
    int64_t timeofday;      /*   8 */
    int64_t utctime2;       /*  16 */
    int64_t timeofday2;     /*  24 */
    uint32_t systemsetupid; /*  32 */
    uint32_t measurement1;  /*  36 */
    uint32_t measurement2;  /*  40 */
    uint32_t id;            /*  44 */
    uint32_t flags;         /*  48 */
    uint32_t measurement3;  /*  52 */
} kor_rftransponderspeedinfo;

/* An RF transponder's position (64 bytes); as the speed, with two more measurements. */
typedef struct kor_rftranspondergpsinfo {
    int64_t utctime;        /*   0 */
    int64_t timeofday;      /*   8 */
    int64_t utctime2;       /*  16 */
    int64_t timeofday2;     /*  24 */
    uint32_t systemsetupid; /*  32 */
    uint32_t measurement1;  /*  36 */
    uint32_t measurement2;  /*  40 */
    uint32_t id;            /*  44 */
    uint32_t flags;         /*  48 */
    uint32_t measurement3;  /*  52 */
    uint32_t measurement4;  /*  56 */
    uint32_t measurement5;  /*  60 */
} kor_rftranspondergpsinfo;

/* A CAN message to or from a transponder (80 bytes). flags: bits 8 to 10 set by default, bits 12
   to 15 the state, byte 3 the time-zone offset; transportid is -1 while the state is above 1. The
   frame header is (canid * 32 + canrtr * 16 + length), most significant byte first. */
typedef struct kor_canmessage {
    int64_t utctime;             /*   0 */
    int64_t timeofday;           /*   8 */
    int64_t utctime2;            /*  16 */
    int64_t timeofday2;          /*  24 */
    uint32_t id;                 /*  32 */
    uint32_t systemsetupid;      /*  36 */
    uint32_t requestid;          /*  40 */
    uint32_t transponderid;      /*  44 */
    uint32_t transpondershortid; /*  48 */
    uint32_t flags;              /*  52 */
    uint32_t transportid;        /*  56 */
    uint16_t words[2];           /*  60 */
    uint16_t timetoexpire;       /*  64 */
    uint8_t frameheader[2];      /*  66 */
    uint8_t candata[8];          /*  68 */
    uint8_t reserved[4];         /*  76 */
} kor_canmessage;

/* When a transponder was active (48 bytes). flags: bits 0 and 1 two flags, bits 12 to 15 a number,
   byte 2 the time-zone offset of the start, byte 3 that of the end. */
typedef struct kor_transponderactivity {
    int64_t utcbegintime;      /*   0 */
    int64_t utcendtime;        /*   8 */
    uint32_t id;               /*  16 */
    uint32_t systemsetupid;    /*  20 */
    uint32_t transponderid;    /*  24 */
    uint32_t competitorid;     /*  28 */
    uint32_t localdate;        /*  32 */
    uint32_t firsttrackoffset; /*  36 */
    uint32_t flags;            /*  40 */
    uint8_t reserved[4];       /*  44 */
} kor_transponderactivity;

/* A system setup of the appliance (392 bytes). flags bit 0: the setup the appliance runs. Texts are
   NUL-terminated within their width. */
typedef struct kor_systemsetup {
    int64_t replayerutcstarttime;  /*   0 */
    int32_t replayerutcbegintime;  /*   8 */
    int32_t replayerutcendtime;    /*  12 */
    uint32_t id;                   /*  16 */
    uint32_t flags;                /*  20 */
    uint32_t statusflags;          /*  24 */
    uint8_t syncpulseinput;        /*  28 */
    uint8_t mode;                  /*  29 */
    uint8_t masterconnectionstate; /*  30 */
    char description[64];          /*  31 */
    char imagehash[40];            /*  95 */
    char gpsimagehash[40];         /* 135 */
    char spareText[24];            /* 175 */
    char timezoneid[64];           /* 199 */
    char masterhostname[64];       /* 263 */
    char masterusername[32];       /* 327 */
    char masterpassword[32];       /* 359 */
    uint8_t reserved[1];           /* 391 */
} kor_systemsetup;

/* A competitor of the appliance's database (208 bytes). flags bit 0 main, bit 1 backup, bit 2 RF
   transponder in use. */
typedef struct kor_competitor {
    uint32_t id;                /*   0 */
    uint32_t maintransponder;   /*   4 */
    uint32_t backuptransponder; /*   8 */
    uint32_t rftransponder;     /*  12 */
    uint32_t flags;             /*  16 */
    char number[8];             /*  20 */
    char firstname[32];         /*  28 */
    char lastname[32];          /*  60 */
    char competitorclass[32];   /*  92 */
    char imagehash[40];         /* 124 */
    char guid[40];              /* 164 */
    uint8_t reserved[4];        /* 204 */
} kor_competitor;

/* A time zone: its name (64 bytes). */
typedef struct kor_timezone {
    char name[64]; /*   0 */
} kor_timezone;

/* A beacon-download configuration (48 bytes): which transponder is read out where, and how. */
typedef struct kor_beacondownloadconfig {
    uint32_t id;                 /*   0 */
    uint32_t systemsetupid;      /*   4 */
    uint32_t loopid;             /*   8 */
    uint32_t ioterminalid;       /*  12 */
    uint32_t type;               /*  16 */
    uint32_t transponderid;      /*  20 */
    uint32_t transpondershortid; /*  24 */
    uint32_t resolution;         /*  28 */
    uint32_t timeout;            /*  32 */
    uint32_t offset;             /*  36 */
    uint32_t duration;           /*  40 */
    uint8_t input;               /*  44 */
    uint8_t reserved[3];         /*  45 */
} kor_beacondownloadconfig;

/* The trigger that started a beacon download (56 bytes); times in microseconds. */
typedef struct kor_beacondownloadtrigger {
    int64_t utctime;             /*   0 */
    int64_t timeofday;           /*   8 */
    uint32_t id;                 /*  16 */
    uint32_t sourceid;           /*  20 */
    uint32_t systemsetupid;      /*  24 */
    uint32_t loopid;             /*  28 */
    uint32_t ioterminalid;       /*  32 */
    uint32_t transponderid;      /*  36 */
    uint32_t transpondershortid; /*  40 */
    uint32_t type;               /*  44 */
    uint8_t input;               /*  48 */
    uint8_t reserved[7];         /*  49 */
} kor_beacondownloadtrigger;

/* The progress of one beacon-download request (72 bytes). */
typedef struct kor_beacondownloadstatus {
    int64_t createdtime;         /*   0 */
    int64_t queuedtime;          /*   8 */
    int64_t senttime;            /*  16 */
    int64_t acknowledgedtime;    /*  24 */
    uint32_t id;                 /*  32 */
    uint32_t transponderid;      /*  36 */
    uint32_t transpondershortid; /*  40 */
    uint32_t systemsetupid;      /*  44 */
    uint32_t loopid;             /*  48 */
    uint32_t reserved1;          /*  52 */
    uint32_t triggerid;          /*  56 */
    uint8_t status;              /*  60 */
    uint8_t requestnr;           /*  61 */
    uint8_t beaconcount;         /*  62 */
    uint8_t beaconindex;         /*  63 */
    uint8_t packetcount;         /*  64 */
    uint8_t packetindex;         /*  65 */
    uint8_t reserved[6];         /*  66 */
} kor_beacondownloadstatus;

/* A downloaded beacon log (64 bytes); its readings are walked apart. */
typedef struct kor_beaconlog {
    int64_t utcbegintime;        /*   0 */
    int64_t utcendtime;          /*   8 */
    int64_t begintimeofday;      /*  16 */
    int64_t endtimeofday;        /*  24 */
    uint32_t id;                 /*  32 */
    uint32_t beaconid;           /*  36 */
    uint32_t systemsetupid;      /*  40 */
    uint32_t triggerid;          /*  44 */
    uint32_t transponderid;      /*  48 */
    uint32_t transpondershortid; /*  52 */
    uint32_t resolution;         /*  56 */
    uint8_t reserved[4];         /*  60 */
} kor_beaconlog;

/* One reading of a beacon log (8 bytes): its offset in the log's window and its signal strength. */
typedef struct kor_beacondata {
    uint32_t utcoffset;  /*   0 */
    uint8_t rssi;        /*   4 */
    uint8_t reserved[3]; /*   5 */
} kor_beacondata;
/* The track model of a system setup. Ids are 0xFFFFFFFF for none; loops are hardware-manager
   loop ids. */

/* A named group of track solutions (80 bytes). */
typedef struct kor_tracksolutiongroup {
    uint32_t id;            /*   0 */
    uint32_t systemsetupid; /*   4 */
    uint32_t flags;         /*   8 */
    char name[16];          /*  12 */
    char description[48];   /*  28 */
    uint8_t reserved[4];    /*  76 */
} kor_tracksolutiongroup;

/* A timing layout of one system setup (184 bytes); inputs are four opaque descriptors. */
typedef struct kor_tracksolution {
    int64_t length;          /*   0 */
    uint8_t inputs[32];      /*   8 */
    uint32_t id;             /*  40 */
    uint32_t systemsetupid;  /*  44 */
    uint32_t flags;          /*  48 */
    uint32_t groupid;        /*  52 */
    uint32_t blendline;      /*  56 */
    uint32_t pitins[2];      /*  60 */
    uint32_t pitcounters[2]; /*  68 */
    uint32_t pitouts[2];     /*  76 */
    uint32_t lapcounters[4]; /*  84 */
    char name[32];           /* 100 */
    char description[52];    /* 132 */
} kor_tracksolution;

/* A stretch of track between two loops (104 bytes), with the rectangle of its picture bitmask. */
typedef struct kor_segment {
    int64_t length;         /*   0 */
    uint32_t id;            /*   8 */
    uint32_t systemsetupid; /*  12 */
    uint32_t loopid1;       /*  16 */
    uint32_t loopid2;       /*  20 */
    uint32_t flags;         /*  24 */
    uint16_t bitmaskx;      /*  28 */
    uint16_t bitmasky;      /*  30 */
    uint16_t bitmaskwidth;  /*  32 */
    uint16_t bitmaskheight; /*  34 */
    char name[16];          /*  36 */
    char description[50];   /*  52 */
    uint8_t filler[2];      /* 102 */
} kor_segment;

/* A named, weighted sequence of a track solution (96 bytes). */
typedef struct kor_sequence {
    uint32_t id;              /*   0 */
    uint32_t systemsetupid;   /*   4 */
    uint32_t tracksolutionid; /*   8 */
    uint32_t flags;           /*  12 */
    uint32_t weight;          /*  16 */
    char name[16];            /*  20 */
    char description[56];     /*  36 */
    uint8_t reserved[4];      /*  92 */
} kor_sequence;

/* One segment used within one sequence (40 bytes). */
typedef struct kor_sequencesegment {
    uint32_t id;              /*   0 */
    uint32_t systemsetupid;   /*   4 */
    uint32_t tracksolutionid; /*   8 */
    uint32_t sequenceid;      /*  12 */
    uint32_t flags;           /*  16 */
    uint32_t segmentid;       /*  20 */
    uint32_t order;           /*  24 */
    uint32_t entryloopid;     /*  28 */
    uint32_t exitloopid;      /*  32 */
    uint8_t status;           /*  36 */
    uint8_t filler[3];        /*  37 */
} kor_sequencesegment;

/* A named stretch of a track solution from an entry to an exit loop (96 bytes); flags bit 3 selects
   the route rule. */
typedef struct kor_sector {
    uint32_t id;              /*   0 */
    uint32_t systemsetupid;   /*   4 */
    uint32_t tracksolutionid; /*   8 */
    uint32_t flags;           /*  12 */
    uint32_t order;           /*  16 */
    uint32_t entryloopid;     /*  20 */
    uint32_t exitloopid;      /*  24 */
    char name[16];            /*  28 */
    char description[48];     /*  44 */
    uint8_t reserved[4];      /*  92 */
} kor_sector;

/* Runs on the library thread that queued a message, with no library lock held: wake the pumping
   thread and return; do not call into the SDK from here. The result is handed back to the
   library and otherwise ignored. */
typedef int (*zev_messagequeue_callback)(zev_sdk* sdk, void* context);
/* event 1 added, 2 changed, 3 removed. */
typedef void (*zev_appliance_callback)(zev_sdk* sdk, uint32_t event, const zev_available_appliance* appliance,
                                       void* context);
/* appliance is null when the verification failed. */
typedef void (*zev_verify_appliance_callback)(zev_sdk* sdk, const char* host, bool success,
                                              const zev_available_appliance* appliance, void* context);

/* A new SDK object; name at most 63 characters (a longer one is kept empty), context handed back
   to every callback. */
ZEV_API zev_sdk* zev_sdk_alloc(const char* name, void* context);
/* Frees the object. Called from inside a callback it ends the process (a programming error). */
ZEV_API void zev_sdk_dealloc(zev_sdk* sdk);
/* Dispatches every queued message; with wait, first waits up to timeout microseconds for one. */
ZEV_API void zev_sdk_messagequeue_process(zev_sdk* sdk, bool wait, int64_t timeout);
/* Register a callback (again: replaces it; null: switches it off). */
ZEV_API void zev_sdk_notify_messagequeue(zev_sdk* sdk, zev_messagequeue_callback callback);
ZEV_API void zev_sdk_notify_appliance(zev_sdk* sdk, zev_appliance_callback callback);
ZEV_API void zev_sdk_notify_verify_appliance(zev_sdk* sdk, zev_verify_appliance_callback callback);

/* The appliances known, in key order over one cursor (head resets it; next stays null after the
   end); a record lives until its appliance is removed or the SDK object is freed. */
ZEV_API const zev_available_appliance* zev_sdk_appliance_get_head(zev_sdk* sdk);
ZEV_API const zev_available_appliance* zev_sdk_appliance_get_next(zev_sdk* sdk);
ZEV_API const zev_available_appliance* zev_sdk_appliance_find(zev_sdk* sdk, uint64_t key);
ZEV_API uint32_t zev_sdk_appliance_get_count(zev_sdk* sdk);
/* Connects to "host" or "host:port" (443 by default), reads the appliance's description and
   disconnects; the appliance callback and then the verify callback tell the outcome. False when a
   verification of that host and port is still listed. */
ZEV_API bool zev_sdk_appliance_verify(zev_sdk* sdk, const char* host);
/* The version record inside the SDK object. */
ZEV_API const zev_version* zev_sdk_get_version(zev_sdk* sdk);

/* Process-wide: the library's diagnostic lines ("[SDK] ...") go to the standard error stream
   instead of the debugger output while on is true. The SDK handle is not used (may be null).
   Loading the library turns it off. */
ZEV_API void zev_sdk_redirect_to_stderr(zev_sdk* sdk, bool on);

/* Conversions. Times are signed microseconds (UTC since 1970, or durations); INT64_MAX is no
   time and gives the empty text. Every text comes back in (buf, len) and the call returns buf. */

/* "h:mm:ss" (short form: "m:ss" or "s" while the larger parts are 0) and 1 to 6 decimals of the
   second, truncated; a point in time more than 50 days after 1970 shows its time of day. */
ZEV_API char* zev_get_time_as_string(char* buf, uint32_t len, int64_t time, bool shortform, uint32_t decimals);
/* strftime of the UTC time; 0 gives the empty text. */
ZEV_API char* zev_get_time_as_strfstring(char* buf, uint32_t len, int64_t time, const char* format);
/* "yyyy-mm-dd" of the UTC date. */
ZEV_API char* zev_get_date_as_string(char* buf, uint32_t len, int64_t time);
/* distance * factor / duration with decimals 0 to 5 (others: 6); a duration of 0 gives the empty
   text. A distance in millimetres, a duration in microseconds and factor 3600 give km/h. */
ZEV_API char* zev_get_speed_as_string(char* buf, uint32_t len, int64_t duration, int64_t distance, double factor,
                                      uint32_t decimals);
ZEV_API char* zev_double_to_string(char* buf, uint32_t len, double value);
ZEV_API double zev_string_to_double(const char* text);
/* IPv4 addresses in network byte order. Resolving may wait for the resolver; 0 on failure. */
ZEV_API char* zev_ipaddress_to_string(char* buf, uint32_t len, uint32_t address);
ZEV_API uint32_t zev_string_to_ipaddress(const char* text);
/* The low 48 bits, most significant byte first, in upper-case hex, with or without "-". */
ZEV_API char* zev_mac_to_string(char* buf, uint32_t len, uint64_t address, bool separators);
/* A text that does not fit is cut to len - 1 characters. */
ZEV_API char* zev_int64_to_string(char* buf, uint32_t len, int64_t value);
ZEV_API int64_t zev_string_to_int64(const char* text);
/* major.minor[.build] of a version word (major in the top byte, build in the low 16 bits). */
ZEV_API char* zev_version_to_string(char* buf, uint32_t len, uint32_t version, bool withbuild);
/* Transponder ids: types 0 and 6 show ids from 0x6000000 on as letters and five digits
   ("HT-01234"); 0 and 0xFFFFFFFF are no transponder (the empty text). */
ZEV_API uint32_t zev_string_to_transponder(const char* text, uint32_t type);
ZEV_API char* zev_transponder_to_string(char* buf, uint32_t len, uint32_t id, uint32_t type);
ZEV_API char* zev_transponder_type_to_string(char* buf, uint32_t len, uint32_t type);
/* Loop-trigger ids: "PCFG-00042" for ids with any of the bits 0x1A000000; 0xFFFFFFFF for a text
   that is none. */
ZEV_API uint32_t zev_string_to_looptrigger(const char* text);
ZEV_API char* zev_looptrigger_to_string(char* buf, uint32_t len, uint32_t id);

/* -- Appliance handles ------------------------------------------------------------------------ */

/* One timing appliance: made on an SDK object, bound to the appliance's services once connected. */
typedef struct kor_handle kor_handle;

/* The current system setup's picture as kor_systemsetuppicture_get gives it (state 0). */
typedef struct kor_systemsetuppicture {
    uint32_t systemsetupid; /* 0 */
    uint32_t state;         /* 4 */
} kor_systemsetuppicture;

/* connected is 1 when streaming starts, 0 when the connection is lost. */
typedef void (*kor_connect_callback)(kor_handle* handle, bool connected, void* context);
/* state 0 initial, 1 connecting, 2 connect failed, 3 authenticating, 4 authentication failed,
   5 streaming, 6 stopped streaming, 7 auto-reconnect, 8 disconnect forced, 9 forced by the server. */
typedef void (*kor_connectionstate_callback)(kor_handle* handle, uint32_t state, void* context);
/* Called when the synced flag or the sync source changes. */
typedef void (*kor_timesync_callback)(kor_handle* handle, bool synced, void* context);
/* The system setup the hardware manager now serves. */
typedef void (*kor_systemsetup_switched_callback)(kor_handle* handle, uint32_t systemsetupid, void* context);
/* A chart image of the graphics manager. */
typedef struct kor_gfxchartimage {
    int64_t timecreatedutc; /* 0, as the module sends it */
    uint32_t requestid;     /* 8 */
    uint16_t width;         /* 12 */
    uint16_t height;        /* 14 */
    uint8_t type;           /* 16 */
} kor_gfxchartimage;

/* A chart image arrived: its record and its bytes (null and 0 when it has none), all for the call
   only. */
typedef void (*kor_systemsetuppicture_callback)(kor_handle* handle, const kor_gfxchartimage* image, const uint8_t* data,
                                                uint32_t length, void* context);

/* A handle on the SDK object (null for a null object); context is handed back to its callbacks. */
ZEV_API kor_handle* kor_handle_alloc(zev_sdk* sdk, void* context);
ZEV_API void kor_handle_dealloc(zev_sdk* sdk, kor_handle* handle);
/* address: "host" or "host:port" (port 443 when missing or unreadable; the host at most 127
   characters). The fifth argument is not read. */
ZEV_API bool kor_connect(kor_handle* handle, const char* address, const char* user, const char* password,
                         uint32_t unused);
ZEV_API void kor_disconnect(kor_handle* handle);
ZEV_API bool kor_is_connected(kor_handle* handle);
ZEV_API bool kor_is_authenticated(kor_handle* handle);
ZEV_API uint32_t kor_get_connectionstate(kor_handle* handle);
/* Why the connection last failed: the close reason the appliance sent, or for a failure state
   (connect failed, authentication failed, auto-reconnect) the system error number (ECONNREFUSED,
   ETIMEDOUT, ECONNRESET, EACCES, EPROTO) and what happened. 0 and "" when none; cleared at login. */
ZEV_API uint32_t kor_get_connection_error_number(kor_handle* handle);
ZEV_API const char* kor_get_connection_error_string(kor_handle* handle);
ZEV_API const char* kor_get_hostname(kor_handle* handle);
/* The 1360-byte account block of the last login; all zero before it. */
ZEV_API const uint8_t* kor_get_user(kor_handle* handle);
ZEV_API uint32_t kor_get_ipaddress(kor_handle* handle);
ZEV_API int64_t kor_get_macaddress(kor_handle* handle);
/* Major in bits 24-31, minor in 16-23, build in 0-15; 0 before the login, all ones without handle. */
ZEV_API uint32_t kor_get_version(kor_handle* handle);

/* The appliance's clock as the handle keeps it. */
ZEV_API bool kor_time_is_synced(kor_handle* handle);
ZEV_API int64_t kor_time_get_utc(kor_handle* handle);
ZEV_API uint32_t kor_time_get_utcsyncsource(kor_handle* handle);
/* Needs a user level below 30. */
ZEV_API bool kor_time_set_utcsyncsource(kor_handle* handle, uint32_t source, uint32_t argument);
/* The time plus the time-zone correction of the current system setup. */
ZEV_API int64_t kor_time_get_local(kor_handle* handle, int64_t utc);
ZEV_API int64_t kor_time_get_timezone_correction(kor_handle* handle, int64_t utc);

/* The current system setup's picture: its record (state 0), its bytes (null and 0 while they are
   not held; asking requests them). */
ZEV_API const kor_systemsetuppicture* kor_systemsetuppicture_get(kor_handle* handle);
ZEV_API const uint8_t* kor_systemsetuppicture_get_data(kor_handle* handle);
ZEV_API uint32_t kor_systemsetuppicture_get_data_length(kor_handle* handle);
/* Uploads the bytes as the current setup's picture with the next commit; needs a level below 90. */
ZEV_API void kor_systemsetuppicture_set_data(kor_handle* handle, uint32_t unused, const void* data, uint32_t length);
/* Not supported: null and false. */
ZEV_API void* kor_systemsetuppicture_update(kor_handle* handle);
ZEV_API bool kor_systemsetuppicture_to_json(kor_handle* handle, uint32_t a, uint32_t b, uint32_t c);
ZEV_API bool kor_systemsetuppicture_from_json(kor_handle* handle, uint32_t a, uint32_t b, uint32_t c, uint32_t d);

/* Register a callback of the handle (again: replaces it; null: switches it off). */
ZEV_API void kor_notify_connect(kor_handle* handle, kor_connect_callback callback);
ZEV_API void kor_notify_connectionstate(kor_handle* handle, kor_connectionstate_callback callback);
ZEV_API void kor_notify_timesync(kor_handle* handle, kor_timesync_callback callback);
ZEV_API void kor_notify_systemsetup_switched(kor_handle* handle, kor_systemsetup_switched_callback callback);
ZEV_API void kor_notify_systemsetuppicture(kor_handle* handle, kor_systemsetuppicture_callback callback);

/* -- Object data ------------------------------------------------------------------------------ */

/* Object kinds: 0 devices, 1 I/O terminals, 2 loops, 3 loop presets, 4 RF base stations, 5 RF
   base-station groups, 6 RF transponders, 7 transponders, 8 transponder groups, 9 beacon-download
   configurations, 10 sectors, 11 segments, 12 sequences, 13 sequence segments, 14 track
   solutions, 15 track-solution groups, 16 competitors, 17 system setups, 18 the system-setup
   picture. Access codes: 0 read, 1 insert, 2 update, 3 delete. */
ZEV_API bool kor_objectdata_subscribe(kor_handle* handle, uint32_t kind);
ZEV_API bool kor_objectdata_unsubscribe(kor_handle* handle, uint32_t kind);
ZEV_API bool kor_objectdata_is_allowed(kor_handle* handle, uint32_t kind, uint32_t access);
/* The whole table of the kind has been received. */
ZEV_API bool kor_objectdata_is_available(kor_handle* handle, uint32_t kind);
/* Sends every pending edit of the handle; rollback drops them. */
ZEV_API void kor_changes_commit(kor_handle* handle);
ZEV_API void kor_changes_rollback(kor_handle* handle);

/* Each object kind has a family of calls named from its prefix, told here on loops:
     kor_notify_loop(handle, callback)         change kind (0 all data, 1 added, 2 changed, 3 deleted,
                                               4 cleared) and the public records, valid during the call
     kor_loop_get_head / _get_next (handle)    the table's records over one cursor (head resets it)
     kor_loop_find(handle, id), kor_loop_get_count(handle)
     kor_loop_insert(handle, id)               a modify record (id -1: the appliance chooses one),
                                               open until commit or rollback
     kor_loop_update(handle, id), kor_loop_delete(handle, id)
     kor_loop_add_userdata / _remove_userdata (handle, modify record, key[, value])
     kor_loop_get_userdata(handle, id, key, buf, len)   false when absent or when it does not fit
     kor_loop_to_json(handle, id, buf, len)    false when the text does not fit (buf then holds its
                                               first len - 1 bytes)
     kor_loop_from_json(handle, modify record, text, len)
   The track model's kinds count with kor_<kind>_count; sectors, sequences and sequence segments
   insert under a track solution's record. */
#define KOR_DECLARE_READ_BY(name, count, key)                                                             \
    typedef void (*kor_##name##_callback)(kor_handle * handle, uint32_t kind, const kor_##name** records, \
                                          uint32_t number, void* context);                                \
    ZEV_API void kor_notify_##name(kor_handle* handle, kor_##name##_callback callback);                   \
    ZEV_API const kor_##name* kor_##name##_get_head(kor_handle* handle);                                  \
    ZEV_API const kor_##name* kor_##name##_get_next(kor_handle* handle);                                  \
    ZEV_API const kor_##name* kor_##name##_find(kor_handle* handle, key id);                              \
    ZEV_API uint32_t kor_##name##_##count(kor_handle* handle);
#define KOR_DECLARE_READ(name, count) KOR_DECLARE_READ_BY(name, count, uint32_t)
#define KOR_DECLARE_INSERT_BY(name, key) ZEV_API kor_##name* kor_##name##_insert(kor_handle* handle, key id);
#define KOR_DECLARE_INSERT(name) KOR_DECLARE_INSERT_BY(name, uint32_t)
#define KOR_DECLARE_OWNED_INSERT(name, owner) \
    ZEV_API kor_##name* kor_##name##_insert(kor_handle* handle, const owner* record, uint32_t id);
#define KOR_DECLARE_CHANGE_BY(name, key)                                 \
    ZEV_API kor_##name* kor_##name##_update(kor_handle* handle, key id); \
    ZEV_API bool kor_##name##_delete(kor_handle* handle, key id);
#define KOR_DECLARE_EXTRAS(name)                                                                                       \
    ZEV_API bool kor_##name##_add_userdata(kor_handle* handle, const kor_##name* record, const char* key,              \
                                           const char* value);                                                         \
    ZEV_API bool kor_##name##_remove_userdata(kor_handle* handle, const kor_##name* record, const char* key);          \
    ZEV_API bool kor_##name##_get_userdata(kor_handle* handle, uint32_t id, const char* key, char* buf, uint32_t len); \
    ZEV_API bool kor_##name##_to_json(kor_handle* handle, uint32_t id, char* buf, uint32_t len);                       \
    ZEV_API bool kor_##name##_from_json(kor_handle* handle, const kor_##name* record, const char* text, uint32_t len);
#define KOR_DECLARE_EDIT(name) KOR_DECLARE_CHANGE_BY(name, uint32_t) KOR_DECLARE_EXTRAS(name)
#define KOR_DECLARE_FAMILY(name) KOR_DECLARE_READ(name, get_count) KOR_DECLARE_INSERT(name) KOR_DECLARE_EDIT(name)

/* The track model's kinds: counted with _count; owned ones insert under a track solution. */
#define KOR_DECLARE_MODEL_FAMILY(name) KOR_DECLARE_READ(name, count) KOR_DECLARE_INSERT(name) KOR_DECLARE_EDIT(name)
#define KOR_DECLARE_OWNED_FAMILY(name) \
    KOR_DECLARE_READ(name, count) KOR_DECLARE_OWNED_INSERT(name, kor_tracksolution) KOR_DECLARE_EDIT(name)

/* Devices are read only and found by their 64-bit id; loop presets are read only. */
KOR_DECLARE_READ_BY(device, get_count, int64_t)
KOR_DECLARE_FAMILY(ioterminal)
KOR_DECLARE_FAMILY(loop)
KOR_DECLARE_READ(looppreset, get_count)
/* An RF base station inserts under an RF base-station group's record, whose id it takes. */
KOR_DECLARE_READ(rfbasestation, get_count)
KOR_DECLARE_OWNED_INSERT(rfbasestation, kor_rfbasestationgroup)
KOR_DECLARE_EDIT(rfbasestation)
KOR_DECLARE_FAMILY(rfbasestationgroup)
KOR_DECLARE_FAMILY(rftransponder)
KOR_DECLARE_FAMILY(transponder)
KOR_DECLARE_FAMILY(transpondergroup)
/* Beacon-download configurations have no user data or JSON. */
KOR_DECLARE_READ(beacondownloadconfig, get_count)
KOR_DECLARE_INSERT(beacondownloadconfig)
KOR_DECLARE_CHANGE_BY(beacondownloadconfig, uint32_t)
KOR_DECLARE_OWNED_FAMILY(sector)
KOR_DECLARE_FAMILY(segment)
KOR_DECLARE_OWNED_FAMILY(sequence)
KOR_DECLARE_OWNED_FAMILY(sequencesegment)
KOR_DECLARE_MODEL_FAMILY(tracksolution)
KOR_DECLARE_MODEL_FAMILY(tracksolutiongroup)
/* Competitors are found, inserted, updated and deleted by their GUID text; user data and JSON by
   their id. */
KOR_DECLARE_READ_BY(competitor, get_count, const char*)
KOR_DECLARE_INSERT_BY(competitor, const char*)
KOR_DECLARE_CHANGE_BY(competitor, const char*)
KOR_DECLARE_EXTRAS(competitor)
KOR_DECLARE_FAMILY(systemsetup)
/* Time zones, in name order, found by name. */
KOR_DECLARE_READ_BY(timezone, get_count, const char*)

/* Device commands: they need the current system setup to be the active one. connect: a device the
   appliance knows by id is connected by it, any other at its connection address; connect_manual
   resolves the host (IPv4) and needs a user level below 51, disconnect one below 31. */
ZEV_API bool kor_device_connect(kor_handle* handle, int64_t id, uint32_t loopid, uint32_t ioterminalid,
                                uint32_t rfbasestationid);
ZEV_API bool kor_device_connect_manual(kor_handle* handle, const char* host, uint16_t port, uint32_t loopid,
                                       uint32_t ioterminalid, uint32_t rfbasestationid);
ZEV_API bool kor_device_disconnect(kor_handle* handle, int64_t id);
ZEV_API bool kor_device_set_syncmethod(kor_handle* handle, int64_t id, uint8_t method);
ZEV_API bool kor_device_set_autoreconnect(kor_handle* handle, int64_t id, bool on);
ZEV_API bool kor_device_set_master(kor_handle* handle, int64_t id, bool on);
ZEV_API bool kor_device_set_check_sync_pulse(kor_handle* handle, int64_t id, bool on);
ZEV_API bool kor_device_identify(kor_handle* handle, int64_t id);
/* A held device's connect parameters as JSON (id, systemsetupid, loopid, ioterminalid,
   rfbasestationid, connectionip, connectionport, syncmethod); from_json connects at "connectionip"
   when it is nonzero, else by "id". */
ZEV_API bool kor_device_connect_to_json(kor_handle* handle, int64_t id, char* buf, uint32_t len);
ZEV_API bool kor_device_connect_from_json(kor_handle* handle, const char* text, uint32_t len);
/* An I/O terminal's output state and analogue output (the hardware manager checks setup and rights). */
ZEV_API bool kor_ioterminal_output_set_state(kor_handle* handle, uint32_t id, uint32_t output, uint32_t state);
ZEV_API bool kor_ioterminal_analogoutput_set_dac(kor_handle* handle, uint32_t id, uint32_t output, uint32_t dac);
/* The competitor whose main or backup transponder it is, or null. */
ZEV_API const kor_competitor* kor_competitor_find_transponder_owner(kor_handle* handle, uint32_t transponder);
/* The current system setup's record, or null. */
ZEV_API const kor_systemsetup* kor_systemsetup_in_use(kor_handle* handle);
ZEV_API bool kor_beacondownload_cancel(kor_handle* handle);
ZEV_API bool kor_beacondownload_manual(kor_handle* handle, uint32_t value, int64_t value2);

/* The sequence-segment ids of a sector's route or a sequence, one cursor each: -1 at the end and
   for an id not held. */
ZEV_API uint32_t kor_sector_sequencesegmentid_get_head(kor_handle* handle, uint32_t id);
ZEV_API uint32_t kor_sector_sequencesegmentid_get_next(kor_handle* handle, uint32_t id);
ZEV_API uint32_t kor_sequence_sequencesegmentid_get_head(kor_handle* handle, uint32_t id);
ZEV_API uint32_t kor_sequence_sequencesegmentid_get_next(kor_handle* handle, uint32_t id);
/* The track solution's sequence segment whose segment bitmask holds the point (the rectangle from
   bitmaskx up to but not including bitmaskx + bitmaskwidth, likewise y), or null; set_state
   opens its modify record and sets its status. */
ZEV_API const kor_sequencesegment* kor_sequencesegment_get_at_point(kor_handle* handle,
                                                                    const kor_tracksolution* solution, uint32_t x,
                                                                    uint32_t y);
ZEV_API bool kor_sequencesegment_set_state_at_point(kor_handle* handle, const kor_tracksolution* solution, uint32_t x,
                                                    uint32_t y, uint8_t state);
/* A segment edit's bitmask: create sets its rectangle (width rounded up to a multiple of 8, all
   clear), set_bit sets a cell inside it (most significant bit first); bit_is_set reads a held
   segment's cell (clear outside its geometry and bytes). */
ZEV_API void kor_segment_bitmask_create(kor_handle* handle, const kor_segment* record, uint32_t x, uint32_t y,
                                        uint32_t width, uint32_t height);
ZEV_API bool kor_segment_bitmask_set_bit(kor_handle* handle, const kor_segment* record, uint32_t x, uint32_t y);
ZEV_API bool kor_segment_bitmask_bit_is_set(kor_handle* handle, uint32_t id, uint32_t x, uint32_t y);
/* The length of a sector's route (0 when it is not held). */
ZEV_API int64_t kor_sector_get_length(kor_handle* handle, uint32_t id);

/* -- Event-data handles and resend handles ------------------------------------------------------ */

/* One window on an appliance's event streams, made on an appliance handle and owned by it. */
typedef struct kor_eventdata_handle kor_eventdata_handle;
/* The ids of the last passing, I/O event and manual event a caller processed (0xFFFFFFFF: none). */
typedef struct kor_resend_handle kor_resend_handle;

/* Times are microseconds since 1970-01-01 UTC on the appliance's time base; INT64_MAX is "not set"
   for the begin (live data only) and "open" for the end. Null for a null appliance handle. */
ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live(kor_handle* handle, void* context);
ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend(kor_handle* handle, int64_t begin,
                                                                          void* context);
ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend(kor_handle* handle, int64_t begin, int64_t end,
                                                                void* context);
ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_resend_transponder(kor_handle* handle, int64_t begin,
                                                                            int64_t end, uint32_t transponderid,
                                                                            void* context);
/* Asks for the records after the resend handle's ids, then live data; the ids are copied. */
ZEV_API kor_eventdata_handle* kor_eventdata_handle_alloc_live_with_resend_handle(kor_handle* handle,
                                                                                 kor_resend_handle* resend,
                                                                                 void* context);
/* False when the event-data handle is not the appliance handle's. Calling it from inside the
   handle's own callback ends the process. */
ZEV_API bool kor_eventdata_handle_dealloc(kor_handle* handle, kor_eventdata_handle* eventdata);

/* kind: 0 CAN messages, 1 device status, 2 I/O events, 3 I/O status, 4 loop status, 5 loop
   triggers, 6 passings, 7 RF-transponder GPS info, 8 transponder status, 10 beacon-download
   status, 11 beacon-download triggers, 13 driver info, 14 manual events, 15 passing triggers,
   16 transponder activity, 17 RF-transponder speed info. The request word goes to the appliance
   unchanged; with caching off the records are handed to the callback and not kept. */
ZEV_API bool kor_eventdata_subscribe(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t request, bool caching);
ZEV_API bool kor_eventdata_unsubscribe(kor_eventdata_handle* eventdata, uint32_t kind);
/* access: 0 read, 1 insert, 2 update, 3 delete. */
ZEV_API bool kor_eventdata_is_allowed(kor_eventdata_handle* eventdata, uint32_t kind, uint32_t access);
/* True once the kind's full list has arrived; always false for kinds 7 and 17. */
ZEV_API bool kor_eventdata_is_data_available(kor_eventdata_handle* eventdata, uint32_t kind);
ZEV_API int64_t kor_eventdata_get_begintime(kor_eventdata_handle* eventdata);
ZEV_API int64_t kor_eventdata_get_endtime(kor_eventdata_handle* eventdata);
ZEV_API kor_handle* kor_eventdata_get_appliance_handle(kor_eventdata_handle* eventdata);
/* Sends the pending CAN-message, manual-event, passing and transponder-activity edits; rollback
   drops them. */
ZEV_API void kor_eventdata_changes_commit(kor_eventdata_handle* eventdata);
ZEV_API void kor_eventdata_changes_rollback(kor_eventdata_handle* eventdata);

/* Change kinds of the callbacks: 0 the full list, 1 new, 2 changed (already updated), 3 deleted
   (destroyed after the callback), 4 cleared (no records). The pointer arrays live for the call;
   the records stay valid afterwards only with caching on, until deleted or cleared. */
#define KOR_EVENTDATA_LIST_CALLBACK(name, record)                                                    \
    typedef void (*kor_eventdata_##name##_callback)(kor_eventdata_handle * eventdata, uint32_t kind, \
                                                    const record** records, uint32_t count, void* context);
#define KOR_EVENTDATA_SINGLE_CALLBACK(name, record)                                                  \
    typedef void (*kor_eventdata_##name##_callback)(kor_eventdata_handle * eventdata, uint32_t kind, \
                                                    const record* item, void* context);
KOR_EVENTDATA_LIST_CALLBACK(canmessage, kor_canmessage)
KOR_EVENTDATA_LIST_CALLBACK(ioevent, kor_ioevent)
KOR_EVENTDATA_LIST_CALLBACK(passing, kor_passing)
KOR_EVENTDATA_LIST_CALLBACK(rftranspondergpsinfo, kor_rftranspondergpsinfo)
KOR_EVENTDATA_LIST_CALLBACK(driverinfo, kor_driverinfo)
KOR_EVENTDATA_LIST_CALLBACK(manualevent, kor_manualevent)
KOR_EVENTDATA_LIST_CALLBACK(passingtrigger, kor_passingtrigger)
KOR_EVENTDATA_LIST_CALLBACK(transponderactivity, kor_transponderactivity)
KOR_EVENTDATA_LIST_CALLBACK(rftransponderspeedinfo, kor_rftransponderspeedinfo)
KOR_EVENTDATA_LIST_CALLBACK(beacondownloadstatus, kor_beacondownloadstatus)
KOR_EVENTDATA_LIST_CALLBACK(beacondownloadtrigger, kor_beacondownloadtrigger)
KOR_EVENTDATA_SINGLE_CALLBACK(devicestatus, kor_devicestatus)
KOR_EVENTDATA_SINGLE_CALLBACK(iostatus, kor_iostatus)
KOR_EVENTDATA_SINGLE_CALLBACK(loopstatus, kor_loopstatus)
KOR_EVENTDATA_SINGLE_CALLBACK(looptrigger, kor_looptrigger)
KOR_EVENTDATA_SINGLE_CALLBACK(transponderstatus, kor_transponderstatus)
/* Once per beacon log of a batch, with the log's readings. */
typedef void (*kor_eventdata_beaconlog_callback)(kor_eventdata_handle* eventdata, uint32_t kind,
                                                 const kor_beaconlog* log, const kor_beacondata** data, uint32_t count,
                                                 void* context);
#undef KOR_EVENTDATA_LIST_CALLBACK
#undef KOR_EVENTDATA_SINGLE_CALLBACK

/* One callback per kind, replacing the earlier one; null switches it off. CAN messages with flag
   0x10 reach only users below level 20 (no call when none remains); I/O events of terminal -1 are
   left out (no call for new records when none remains); an I/O status of terminal -1 is not
   reported. */
ZEV_API void kor_notify_canmessage(kor_eventdata_handle* eventdata, kor_eventdata_canmessage_callback callback);
ZEV_API void kor_notify_devicestatus(kor_eventdata_handle* eventdata, kor_eventdata_devicestatus_callback callback);
ZEV_API void kor_notify_ioevent(kor_eventdata_handle* eventdata, kor_eventdata_ioevent_callback callback);
ZEV_API void kor_notify_iostatus(kor_eventdata_handle* eventdata, kor_eventdata_iostatus_callback callback);
ZEV_API void kor_notify_loopstatus(kor_eventdata_handle* eventdata, kor_eventdata_loopstatus_callback callback);
ZEV_API void kor_notify_looptrigger(kor_eventdata_handle* eventdata, kor_eventdata_looptrigger_callback callback);
ZEV_API void kor_notify_passing(kor_eventdata_handle* eventdata, kor_eventdata_passing_callback callback);
ZEV_API void kor_notify_rftranspondergpsinfo(kor_eventdata_handle* eventdata,
                                             kor_eventdata_rftranspondergpsinfo_callback callback);
ZEV_API void kor_notify_transponderstatus(kor_eventdata_handle* eventdata,
                                          kor_eventdata_transponderstatus_callback callback);
ZEV_API void kor_notify_driverinfo(kor_eventdata_handle* eventdata, kor_eventdata_driverinfo_callback callback);
ZEV_API void kor_notify_manualevent(kor_eventdata_handle* eventdata, kor_eventdata_manualevent_callback callback);
ZEV_API void kor_notify_passingtrigger(kor_eventdata_handle* eventdata, kor_eventdata_passingtrigger_callback callback);
ZEV_API void kor_notify_transponderactivity(kor_eventdata_handle* eventdata,
                                            kor_eventdata_transponderactivity_callback callback);
ZEV_API void kor_notify_rftransponderspeedinfo(kor_eventdata_handle* eventdata,
                                               kor_eventdata_rftransponderspeedinfo_callback callback);

/* The kept records of a kind, in the order they were kept, walked with the kind's one cursor:
   next gives null past the last record (and stays there); previous gives null on the first
   record (the cursor stays). find needs the kind's look-up by id: null for passing triggers and
   I/O events once subscribed. */
ZEV_API const kor_passing* kor_passing_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_passing* kor_passing_get_tail(kor_eventdata_handle* eventdata);
ZEV_API const kor_passing* kor_passing_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_passing* kor_passing_get_previous(kor_eventdata_handle* eventdata);
ZEV_API const kor_passing* kor_passing_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_passing_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_tail(kor_eventdata_handle* eventdata);
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_passingtrigger* kor_passingtrigger_get_previous(kor_eventdata_handle* eventdata);
ZEV_API const kor_passingtrigger* kor_passingtrigger_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_passingtrigger_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_manualevent* kor_manualevent_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_manualevent* kor_manualevent_get_tail(kor_eventdata_handle* eventdata);
ZEV_API const kor_manualevent* kor_manualevent_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_manualevent* kor_manualevent_get_previous(kor_eventdata_handle* eventdata);
ZEV_API const kor_manualevent* kor_manualevent_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_manualevent_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_ioevent* kor_ioevent_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_ioevent* kor_ioevent_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_ioevent* kor_ioevent_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_ioevent_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_driverinfo* kor_driverinfo_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_driverinfo* kor_driverinfo_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_driverinfo* kor_driverinfo_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_driverinfo_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_next(kor_eventdata_handle* eventdata);
/* Null at or beyond the count. */
ZEV_API const kor_transponderactivity* kor_transponderactivity_get_at(kor_eventdata_handle* eventdata, uint32_t index);
ZEV_API const kor_transponderactivity* kor_transponderactivity_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_transponderactivity_count(kor_eventdata_handle* eventdata);

ZEV_API void kor_notify_beacondownloadstatus(kor_eventdata_handle* eventdata,
                                             kor_eventdata_beacondownloadstatus_callback callback);
ZEV_API void kor_notify_beacondownloadtrigger(kor_eventdata_handle* eventdata,
                                              kor_eventdata_beacondownloadtrigger_callback callback);
/* Beacon-download triggers are not looked up by id once subscribed. */
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_beacondownloadstatus* kor_beacondownloadstatus_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_beacondownloadstatus_get_count(kor_eventdata_handle* eventdata);
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_beacondownloadtrigger* kor_beacondownloadtrigger_find(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API uint32_t kor_beacondownloadtrigger_get_count(kor_eventdata_handle* eventdata);

/* The latest status per device, I/O terminal, loop or transponder, and the open driver info per
   transponder (walked in ascending transponder id); null when absent. The current loop triggers
   are walked per loop (loop id -1: every loop); find is the walk's head. */
ZEV_API const kor_devicestatus* kor_devicestatus_current_find(kor_eventdata_handle* eventdata, int64_t deviceid);
ZEV_API const kor_iostatus* kor_iostatus_current_find(kor_eventdata_handle* eventdata, uint32_t ioterminalid);
ZEV_API const kor_loopstatus* kor_loopstatus_current_find(kor_eventdata_handle* eventdata, uint32_t loopid);
ZEV_API const kor_transponderstatus* kor_transponderstatus_current_find(kor_eventdata_handle* eventdata,
                                                                        uint32_t transponderid);
ZEV_API const kor_driverinfo* kor_driverinfo_current_get_head(kor_eventdata_handle* eventdata);
ZEV_API const kor_driverinfo* kor_driverinfo_current_get_next(kor_eventdata_handle* eventdata);
ZEV_API const kor_driverinfo* kor_driverinfo_current_find(kor_eventdata_handle* eventdata, uint32_t transponderid);
ZEV_API const kor_looptrigger* kor_looptrigger_current_get_head(kor_eventdata_handle* eventdata, uint32_t loopid);
ZEV_API const kor_looptrigger* kor_looptrigger_current_find(kor_eventdata_handle* eventdata, uint32_t loopid);
ZEV_API const kor_looptrigger* kor_looptrigger_current_get_next(kor_eventdata_handle* eventdata, uint32_t loopid);

/* The beacon logs of one beacon-download trigger: request asks the appliance for them (false
   without a subscribed setup or when the trigger's logs are held already); the logs walk in
   ascending log id, a log's readings with its own cursor. */
ZEV_API void kor_notify_beaconlog(kor_eventdata_handle* eventdata, kor_eventdata_beaconlog_callback callback);
ZEV_API bool kor_beaconlog_request(kor_eventdata_handle* eventdata, uint32_t triggerid);
ZEV_API const kor_beaconlog* kor_beaconlog_get_head(kor_eventdata_handle* eventdata, uint32_t triggerid);
ZEV_API const kor_beaconlog* kor_beaconlog_get_next(kor_eventdata_handle* eventdata, uint32_t triggerid);
ZEV_API uint32_t kor_beaconlog_count(kor_eventdata_handle* eventdata, uint32_t triggerid);
ZEV_API const kor_beaconlog* kor_beaconlog_find(kor_eventdata_handle* eventdata, uint32_t triggerid, uint32_t logid);
ZEV_API const kor_beacondata* kor_beaconlog_data_get_head(kor_eventdata_handle* eventdata, uint32_t triggerid,
                                                          uint32_t logid);
ZEV_API const kor_beacondata* kor_beaconlog_data_get_next(kor_eventdata_handle* eventdata, uint32_t triggerid,
                                                          uint32_t logid);

/* Edits for the next kor_eventdata_changes_commit, kept until it or the rollback: inserts and
   passing and manual-event updates below user level 90, transponder-activity updates below 50; an
   update needs the kind subscribed with caching and its full list received, and gives the same
   edit again for an id already opened. A new manual event's utctime is the appliance's UTC time
   when its clock is synchronised, INT64_MAX otherwise. */
ZEV_API kor_canmessage* kor_canmessage_insert(kor_eventdata_handle* eventdata);
ZEV_API kor_manualevent* kor_manualevent_insert(kor_eventdata_handle* eventdata);
ZEV_API kor_manualevent* kor_manualevent_update(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API kor_passing* kor_passing_update(kor_eventdata_handle* eventdata, uint32_t id);
ZEV_API kor_transponderactivity* kor_transponderactivity_update(kor_eventdata_handle* eventdata, uint32_t id);

/* Null for a null appliance handle; owned by the appliance handle. */
ZEV_API kor_resend_handle* kor_resend_handle_alloc(kor_handle* handle, uint32_t lastpassingid, uint32_t lastioeventid,
                                                   uint32_t lastmanualeventid);
/* False when the resend handle is not the appliance handle's. */
ZEV_API bool kor_resend_handle_dealloc(kor_handle* handle, kor_resend_handle* resend);

/* For sample programs on a terminal: non-zero when a key press waits (0 without a terminal), and
   the next key without echo, waiting for it (-1 without a terminal). */
ZEV_API int zev_kbhit(void);
ZEV_API int zev_getch(void);

#ifdef __cplusplus
}
#endif

#endif
