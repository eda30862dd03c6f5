/* planted: a folder that is no layer */
