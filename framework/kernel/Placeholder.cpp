namespace ravelo {}
