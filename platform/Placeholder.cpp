// Platform layers are added one file per facility.
